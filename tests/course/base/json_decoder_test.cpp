#include "base/json.h"

#include <QTest>

namespace {

QString repeated(const char* piece, int times) {
    return QString::fromUtf8(piece).repeated(times);
}

QString nestedArrays(int depth) {
    return repeated("[", depth) + repeated("]", depth);
}

QString nestedObjects(int depth) {
    return repeated("{\"a\":", depth - 1) + u"{}"_qs + repeated("}", depth - 1);
}

} // namespace

class JsonDecoderTest : public QObject {
    Q_OBJECT

private slots:
    void nestingBound_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("refusal"); // how the error begins; empty when accepted

        const auto tooDeepAt = [](const char* place) {
            return u"parse error at "_qs + QLatin1String(place) +
                   u": arrays and objects nested deeper than 64 levels"_qs;
        };
        QTest::newRow("64 arrays") << nestedArrays(64) << QString();
        QTest::newRow("65 arrays") << nestedArrays(65) << tooDeepAt("line 1, column 65");
        QTest::newRow("100,000 arrays") << nestedArrays(100000) << tooDeepAt("line 1, column 65");
        QTest::newRow("64 objects") << nestedObjects(64) << QString();
        // Each level is {"a": — five bytes — so the 65th brace is the 321st byte.
        QTest::newRow("65 objects") << nestedObjects(65) << tooDeepAt("line 1, column 321");
        QTest::newRow("brackets inside strings do not count")
            << u"[\"\\\"]\", \""_qs + repeated("[", 100000) + u"\"]"_qs << QString();
        // 名 is three bytes in UTF-8, and the decoder counts columns in bytes.
        QTest::newRow("line and column of the bracket one level too deep")
            << u"{\"a\": \"]]\\\"]\",\n \"名\": "_qs + nestedArrays(100) + u"}"_qs
            << tooDeepAt("line 2, column 72");
        QTest::newRow("a syntax error before the depth is reported as such")
            << u"[1 2 "_qs + nestedArrays(100)
            << u"[json.exception.parse_error.101] parse error at line 1, column 4: syntax error"_qs;
    }

    void nestingBound() {
        QFETCH(QString, document);
        QFETCH(QString, refusal);
        const auto decoded = parseJson(document);
        if (refusal.isEmpty()) {
            QVERIFY2(decoded, qPrintable(decoded.error()));
        } else {
            QVERIFY(!decoded);
            QVERIFY2(decoded.error().startsWith(refusal), qPrintable(decoded.error()));
        }
    }

    // Below the bound the decoder reads exactly what the library's own decoder reads.
    void readsAsTheLibraryDoes_data() {
        QTest::addColumn<QString>("document");

        QTest::newRow("scalar") << u"12.5"_qs;
        QTest::newRow("string with escapes") << u"\"禹\\u6cbb\\n\\\"水\\\"\""_qs;
        QTest::newRow("numbers of every kind")
            << u"[0,-1,18446744073709551615,-9223372036854775808,1e300,-0.0,2.5e-3]"_qs;
        QTest::newRow("member order kept, a repeated key keeps its place and the last value")
            << u"{\"z\":1,\"a\":{\"y\":[true,false,null]},\"z\":{\"b\":[]},\"m\":{}}"_qs;
        QTest::newRow("arrays of objects of arrays")
            << u"[{\"a\":[{\"b\":[1,[2,{\"c\":\"d\"}]]}],\"e\":[]},[],{}]"_qs;
        QTest::newRow("white space everywhere") << u" \n[ {\t\"a\" :\r\n1 } , 2 ]\n "_qs;
        QTest::newRow("deepest accepted, arrays and objects by turns")
            << repeated("[{\"a\":", 31) + u"[{}]"_qs + repeated("}]", 31);
    }

    void readsAsTheLibraryDoes() {
        QFETCH(QString, document);
        const auto decoded = parseJson(document);
        QVERIFY2(decoded, qPrintable(decoded.error()));
        const Json expected = Json::parse(toStd(document));
        QCOMPARE(dumpJson(decoded.value()), dumpJson(expected));
    }

    void faultsKeepTheLibrarysMessage_data() {
        QTest::addColumn<QString>("document");

        QTest::newRow("empty") << QString();
        QTest::newRow("missing value") << u"[{\"id\": }]"_qs;
        QTest::newRow("trailing comma") << u"{\"a\":1,}"_qs;
        QTest::newRow("second document") << u"[] []"_qs;
        QTest::newRow("unterminated string on line 2") << u"[\n\"abc"_qs;
        QTest::newRow("bare key") << u"{a:1}"_qs;
        QTest::newRow("number out of range") << u"[1e400]"_qs;
    }

    void faultsKeepTheLibrarysMessage() {
        QFETCH(QString, document);
        const auto decoded = parseJson(document);
        QVERIFY(!decoded);
        QString expected;
        try {
            static_cast<void>(Json::parse(toStd(document)));
        } catch (const Json::exception& error) {
            expected = QString::fromUtf8(error.what());
        }
        QCOMPARE(decoded.error(), expected);
    }
};

QTEST_GUILESS_MAIN(JsonDecoderTest)
#include "json_decoder_test.moc"
