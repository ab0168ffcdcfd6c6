#include "base/ecma_regex.h"

#include <QTest>

// Each row is a pattern, a subject, whether dot-all is on, and what ECMAScript's first match
// would be (or "<none>").
class EcmaRegexTest : public QObject {
    Q_OBJECT

private slots:
    void firstMatch_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("dotAll");
        QTest::addColumn<QString>("expected");

        const QString none = QStringLiteral("<none>");
        QTest::newRow("\\s takes the ideographic space")
            << "a\\s+b" << u"a\u3000b"_qs << false << u"a\u3000b"_qs;
        QTest::newRow("\\s takes the byte-order mark")
            << "a\\sb" << u"a\uFEFFb"_qs << false << u"a\uFEFFb"_qs;
        QTest::newRow("\\s takes no-break space in a class")
            << "[\\s,]+" << u"x\u00A0,y"_qs << false << u"\u00A0,"_qs;
        QTest::newRow("\\s leaves out next-line U+0085")
            << "a\\sb" << u"a\u0085b"_qs << false << none;
        QTest::newRow("\\S is not space") << "\\S+" << u"\u3000ab "_qs << false << "ab";
        QTest::newRow("$ only at the very end") << "b$"
                                                << "ab\n"
                                                << false << none;
        QTest::newRow("$ at the end") << "b$"
                                      << "ab" << false << "b";
        QTest::newRow("dot stops at a line separator") << "a.b" << u"a\u2028b"_qs << false << none;
        QTest::newRow("dot stops at a carriage return") << "a.b"
                                                        << "a\rb" << false << none;
        QTest::newRow("dot-all crosses lines") << "<b>(.*?)</b>"
                                               << "<b>x\ny</b>" << true << "<b>x\ny</b>";
        QTest::newRow("\\u escapes")
            << "[\\u2014\\u00b7]+" << u"a\u00B7\u2014b"_qs << false << u"\u00B7\u2014"_qs;
        QTest::newRow("\\d is ASCII") << "\\d+" << u"\uFF11\uFF12 34"_qs << false << "34";
        QTest::newRow("\\w is ASCII") << "[\\w$]+" << u"é$ab_1"_qs << false << "$ab_1";
        QTest::newRow("escaped dollar stays literal") << "\\$x"
                                                      << "a$x" << false << "$x";
        QTest::newRow("dollar in a class is literal") << "[$]"
                                                      << "a$" << false << "$";
        QTest::newRow("empty class never matches") << "a[]"
                                                   << "a" << false << none;
        QTest::newRow("full class matches a line feed") << "a[^]b"
                                                        << "a\nb" << false << "a\nb";
    }

    void firstMatch() {
        QFETCH(QString, pattern);
        QFETCH(QString, subject);
        QFETCH(bool, dotAll);
        QFETCH(QString, expected);

        const QRegularExpression re = ecma::regex(pattern, dotAll);
        QVERIFY2(re.isValid(), qPrintable(re.errorString() + u" in "_qs + re.pattern()));
        const auto match = re.match(subject);
        QCOMPARE(match.hasMatch() ? match.captured(0) : QStringLiteral("<none>"), expected);
    }
};

QTEST_GUILESS_MAIN(EcmaRegexTest)
#include "ecma_regex_test.moc"
