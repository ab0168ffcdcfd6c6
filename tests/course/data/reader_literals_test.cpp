#include "data/reader.h"
#include "test_assets.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kAbsent = QStringLiteral("<absent>");

QString extracted(const QString& text, const QString& name) {
    const auto object = TtsExtras::extractJsObject(text, name);
    return object ? dumpJson(*object) : kAbsent;
}

QString wordOf(const QString& lessonId) {
    const auto entry = TtsExtras::ziForLesson(lessonId);
    return entry ? jsonText(member(*entry, "word")) : kAbsent;
}

void runTask(QCoro::Task<> task) {
    QCoro::waitFor(std::move(task));
}

} // namespace

class ReaderLiteralsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TtsExtras::resetForTesting(); }

    void extractJsObject_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("quiz with bare keys and trailing commas")
            << "var X = {\n  l1: [\n    { q: \"几？\", opts: [\"一\", \"二\",], },\n  ],\n};"
            << R"({"l1":[{"q":"几？","opts":["一","二"]}]})";
        QTest::newRow("comments outside strings vanish, // inside a string stays")
            << "var X = { a: 1, /* gap */ b: \"http://x\", // tail\n c: 3 };"
            << R"({"a":1,"b":"http://x","c":3})";
        QTest::newRow("a single-quoted string yields nothing") << "var X = { a: 'x' };" << kAbsent;
        QTest::newRow("comma, Latin word and colon inside a string break the literal")
            << "var X = { a: \"见,note:此\" };" << kAbsent;
        QTest::newRow("bracket, Latin word and colon inside a string break it too")
            << "var X = { a: \"见[note:此]\" };" << kAbsent;
        QTest::newRow("full-width comma and colon are safe") << "var X = { a: \"见，note：此\" };"
                                                             << R"({"a":"见，note：此"})";
        QTest::newRow("a comma before a closing bracket inside a string is lost")
            << "var X = { a: \"x,]\" };"
            << "{\"a\":\"x]\"}";
        QTest::newRow("an array yields its first object") << "var X = [ { a: 1 }, { b: 2 } ];"
                                                          << R"({"a":1})";
        QTest::newRow("a value that is no object takes the next literal")
            << "var X = 5; var Y = { b: 2 };"
            << R"({"b":2})";
        QTest::newRow("the name is found inside a comment too")
            << "// X = { a: 1 }\nvar X = { b: 2 };"
            << R"({"a":1})";
        QTest::newRow("the name is found inside a longer word") << "var MY_X = { a: 1 };"
                                                                << R"({"a":1})";
        QTest::newRow("ECMAScript white space around the equals sign")
            << u"X\u3000=\u00A0{ a: 1 }"_qs << R"({"a":1})";
        QTest::newRow("escaped quotes and braces inside a string")
            << "X = { a: \"say \\\"}\\\" ok\" }"
            << "{\"a\":\"say \\\"}\\\" ok\"}";
        QTest::newRow("undeclared name") << "var Y = { a: 1 };" << kAbsent;
        QTest::newRow("unbalanced literal") << "var X = { a: [1, 2 }" << kAbsent;
        QTest::newRow("a bracket closes a brace") << "var X = { a: 1 ], b: 2 };" << kAbsent;
        QTest::newRow("unterminated block comment") << "var X = { a: 1 /* open" << kAbsent;
        QTest::newRow("unterminated line comment") << "var X = { a: 1 // open" << kAbsent;
        QTest::newRow("no brace after the name") << "var X = 5;" << kAbsent;
    }

    void extractJsObject() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(extracted(text, QStringLiteral("X")), expected);
    }

    void extractQuizByName() {
        QCOMPARE(extracted(QStringLiteral("var QUORIN_QUIZ = {l1: [],};"), u"QUORIN_QUIZ"_qs),
                 QStringLiteral(R"({"l1":[]})"));
    }

    void extractObjectAtCountsUtf16Units() {
        // "𠀀" is two UTF-16 units, so the second literal starts at index 11.
        const QString text = u"{a:1} 𠀀 = {b:2}"_qs;
        QCOMPARE(dumpJson(*TtsExtras::extractObjectAt(text, 0)), QStringLiteral(R"({"a":1})"));
        QCOMPARE(dumpJson(*TtsExtras::extractObjectAt(text, 11)), QStringLiteral(R"({"b":2})"));
        QVERIFY(!TtsExtras::extractObjectAt(text, 12));
    }

    void stripJsComments_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("block comment becomes a space") << "a/*x*/b"
                                                       << "a b";
        QTest::newRow("line comment keeps its line feed") << "a// x\nb"
                                                          << "a\nb";
        QTest::newRow("open block comment drops the rest") << "a/* x\nb"
                                                           << "a ";
        QTest::newRow("last-line comment drops the rest") << "a// x"
                                                          << "a";
        QTest::newRow("double-quoted string is kept") << R"(a "/*x*/" b)"
                                                      << R"(a "/*x*/" b)";
        QTest::newRow("single-quoted string is kept") << "a '//x' b"
                                                      << "a '//x' b";
        QTest::newRow("escaped quote stays in the string") << "\"\\\"//\" //c"
                                                           << "\"\\\"//\" ";
    }

    void stripJsComments() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TtsExtras::stripJsComments(text), expected);
    }

    void characterLookup_data() {
        QTest::addColumn<QString>("lessonId");
        QTest::addColumn<QString>("word");
        QTest::newRow("main theme wins over a later theme declaration") << "l1"
                                                                        << "甲";
        QTest::newRow("supplementary words complete the table") << "l2"
                                                                << "乙";
        QTest::newRow("supplementary theme adds a lesson") << "l3"
                                                           << "甲";
        QTest::newRow("override for a lesson without theme") << "l4"
                                                             << "丁";
        QTest::newRow("override wins over the theme table") << "l5"
                                                            << "戊";
        QTest::newRow("a null override does not hide the theme") << "l6"
                                                                 << "甲";
        QTest::newRow("theme naming an unknown character") << "l7" << kAbsent;
        QTest::newRow("empty theme character") << "l8" << kAbsent;
        QTest::newRow("unknown lesson") << "nope" << kAbsent;
    }

    void characterLookup() {
        QFETCH(QString, lessonId);
        QFETCH(QString, word);
        TtsExtras::loadFromStrings(QStringLiteral(R"(
            var QUORIN_ZI_THEME = { l1: "甲", l2: "乙", l5: "甲", l6: "甲", l7: "无", l8: "" };
            var QUORIN_ZI_WORDS = { "甲": { word: "甲" } };
            var QUORIN_ZI_OVERRIDE = { l4: { word: "丁" }, l5: { word: "戊" }, l6: null };
            var theme = { l1: "乙", l3: "甲" };
            var words = { "乙": { word: "乙" }, "甲": { word: "假" } };
            var words = { "乙": { word: "冒" } };
        )"),
                                   std::nullopt, std::nullopt);
        QCOMPARE(wordOf(lessonId), word);
    }

    void missingMainTableLeavesBothAbsentButReadsOverride() {
        TtsExtras::loadFromStrings(QStringLiteral(R"(
            var QUORIN_ZI_WORDS = { "甲": { word: "甲" } };
            var QUORIN_ZI_OVERRIDE = { l1: { word: "丁" } };
            var theme = { l2: "甲" };
        )"),
                                   QStringLiteral("var QUORIN_WORLD = { l1: [] };"), std::nullopt);
        QVERIFY(!TtsExtras::themeTable());
        QVERIFY(!TtsExtras::wordTable());
        QCOMPARE(wordOf(u"l1"_qs), QStringLiteral("丁"));
        QCOMPARE(wordOf(u"l2"_qs), kAbsent);
        QVERIFY(TtsExtras::worldTable());
        QVERIFY(!TtsExtras::quizTable());
    }

    void ensureLoadedReadsOnceAndToleratesMissingAssets() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"assets/reader"_qs));
        QFile quiz(dir.filePath(u"assets/reader/quiz.js"_qs));
        QVERIFY(quiz.open(QIODevice::WriteOnly));
        quiz.write("var QUORIN_QUIZ = { l1: [ { q: \"问\", opts: [\"甲\"] } ] };");
        quiz.close();

        const auto assets = std::make_shared<CountingAssets>(dir.path());
        runTask(TtsExtras::ensureLoaded(assets));
        runTask(TtsExtras::ensureLoaded(assets));

        QCOMPARE(assets->reads(u"assets/reader/quiz.js"_qs), 1);
        QCOMPARE(assets->reads(u"assets/reader/world.js"_qs), 1);
        QVERIFY(!TtsExtras::worldTable());
        QVERIFY(!TtsExtras::themeTable());
        QVERIFY(TtsExtras::quizTable());
        QCOMPARE(dumpJson(member(*TtsExtras::quizTable(), "l1")),
                 QStringLiteral(R"([{"q":"问","opts":["甲"]}])"));
    }
};

QTEST_GUILESS_MAIN(ReaderLiteralsTest)
#include "reader_literals_test.moc"
