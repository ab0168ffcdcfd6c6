#include "platform/speech_markup.h"

#include <QTest>

using Spans = QList<WordSpan>;
Q_DECLARE_METATYPE(Spans)

namespace {
QString marked(int index) {
    return QStringLiteral("<mark name=\"%1\"/>").arg(index);
}
} // namespace

class SpeechMarkupTest : public QObject {
    Q_OBJECT

private slots:
    void marksStandBeforeEachWord_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ssml");
        QTest::addColumn<Spans>("words");

        QTest::newRow("empty") << QString() << u"<speak></speak>"_qs << Spans{};
        QTest::newRow("each Han character is a word")
            << u"大禹，治水。"_qs
            << u"<speak>"_qs + marked(0) + u"大"_qs + marked(1) + u"禹，"_qs + marked(2) +
                   u"治"_qs + marked(3) + u"水。</speak>"_qs
            << Spans{{0, 1}, {1, 2}, {3, 4}, {4, 5}};
        QTest::newRow("letters and digits run together")
            << u"Hi  there 2024!"_qs
            << u"<speak>"_qs + marked(0) + u"Hi  "_qs + marked(1) + u"there "_qs + marked(2) +
                   u"2024!</speak>"_qs
            << Spans{{0, 2}, {4, 9}, {10, 14}};
        QTest::newRow("Han breaks a run of letters")
            << u"公元前221年Qin"_qs
            << u"<speak>"_qs + marked(0) + u"公"_qs + marked(1) + u"元"_qs + marked(2) + u"前"_qs +
                   marked(3) + u"221"_qs + marked(4) + u"年"_qs + marked(5) + u"Qin</speak>"_qs
            << Spans{{0, 1}, {1, 2}, {2, 3}, {3, 6}, {6, 7}, {7, 10}};
        QTest::newRow("XML's special characters become entities")
            << u"<a & \"b\" 'c'>"_qs
            << u"<speak>&lt;"_qs + marked(0) + u"a &amp; &quot;"_qs + marked(1) +
                   u"b&quot; &apos;"_qs + marked(2) + u"c&apos;&gt;</speak>"_qs
            << Spans{{1, 2}, {6, 7}, {10, 11}};
        QTest::newRow("a character beyond the basic plane is one word of two units")
            << u"𠀀字"_qs << u"<speak>"_qs + marked(0) + u"𠀀"_qs + marked(1) + u"字</speak>"_qs
            << Spans{{0, 2}, {2, 3}};
        QTest::newRow("characters XML cannot carry become spaces")
            << QString::fromUtf16(u"甲\u0001\uFFFF") + QChar(0xD800) + u"乙"_qs
            << u"<speak>"_qs + marked(0) + u"甲   "_qs + marked(1) + u"乙</speak>"_qs
            << Spans{{0, 1}, {4, 5}};
    }

    void marksStandBeforeEachWord() {
        QFETCH(QString, text);
        QFETCH(QString, ssml);
        QFETCH(Spans, words);
        const MarkedSpeech speech = markWords(text);
        QCOMPARE(speech.ssml, ssml);
        QCOMPARE(speech.words, words);
    }

    void aReachedMarkNamesItsWord_data() {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");

        QTest::newRow("first") << u"0"_qs << 0 << 1;
        QTest::newRow("a run after an entity") << u"2"_qs << 6 << 9;
        QTest::newRow("last") << u"3"_qs << 9 << 10;
        QTest::newRow("past the last word") << u"4"_qs << 0 << 0;
        QTest::newRow("negative") << u"-1"_qs << 0 << 0;
        QTest::newRow("not ours") << u"m1"_qs << 0 << 0;
    }

    void aReachedMarkNamesItsWord() {
        QFETCH(QString, mark);
        QFETCH(int, start);
        QFETCH(int, end);
        const MarkedSpeech speech = markWords(u"禹 & 启 Xia朝"_qs);
        QCOMPARE(wordOfMark(speech.words, mark), (WordSpan{start, end}));
    }

    void positionsInXmlMapBackToTheText_data() {
        QTest::addColumn<int>("xmlStart");
        QTest::addColumn<int>("xmlLength");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");

        // <pitch absmiddle="2">A&amp;B 夏朝</pitch>; the prefix is 21 units long.
        QTest::newRow("first letter") << 21 << 1 << 0 << 1;
        QTest::newRow("the entity is one character") << 22 << 5 << 1 << 2;
        QTest::newRow("after the entity") << 27 << 1 << 2 << 3;
        QTest::newRow("a Han word") << 29 << 2 << 4 << 6;
        QTest::newRow("inside the prefix") << 3 << 2 << 0 << 0;
        QTest::newRow("past the end") << 90 << 4 << 6 << 6;
    }

    void positionsInXmlMapBackToTheText() {
        QFETCH(int, xmlStart);
        QFETCH(int, xmlLength);
        QFETCH(int, start);
        QFETCH(int, end);
        const XmlWithOrigins xml(u"<pitch absmiddle=\"2\">"_qs, u"A&B 夏朝", u"</pitch>"_qs);
        QCOMPARE(xml.xml(), u"<pitch absmiddle=\"2\">A&amp;B 夏朝</pitch>"_qs);
        QCOMPARE(xml.originalSpan(xmlStart, xmlLength), (WordSpan{start, end}));
    }
};

QTEST_GUILESS_MAIN(SpeechMarkupTest)
#include "speech_markup_test.moc"
