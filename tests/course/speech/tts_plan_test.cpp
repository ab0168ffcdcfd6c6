#include "speech/tts_plan.h"

#include <QTest>

namespace {

QString repeated(const char16_t* piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += QString::fromUtf16(piece);
    return text;
}

// 50 units: 49 characters and a full stop.
QString sentence50() {
    return QString(49, u'字') + u"。"_qs;
}

} // namespace

class TtsPlanTest : public QObject {
    Q_OBJECT

private slots:
    void chunkLengths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("lengths");

        QTest::newRow("160 units is one chunk") << QString(160, u'字') << QList<int>{160};
        QTest::newRow("161 units are cut at sentence ends")
            << QString(80, u'甲') + u"。"_qs + QString(79, u'乙') + u"。"_qs << QList<int>{81, 80};
        QTest::newRow("eight sentences of 50")
            << repeated(u"", 0) + QString().fill(u'x', 0) + sentence50().repeated(8)
            << QList<int>{150, 150, 100};
        QTest::newRow("a 300-unit sentence stays whole") << QString(300, u'字') << QList<int>{300};
        QTest::newRow("one chunk per line") << u"甲\n\n  乙  \n丙"_qs << QList<int>{1, 1, 1};
        QTest::newRow("box-drawing rules give no chunk") << u"────\n══"_qs << QList<int>{};
    }

    void chunkLengths() {
        QFETCH(QString, text);
        QFETCH(QList<int>, lengths);
        QList<int> actual;
        for (const QString& chunk : tts::planChunks(text))
            actual.append(int(chunk.size()));
        QCOMPARE(actual, lengths);
    }

    void chunkTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("chunks");

        QTest::newRow("leading comma and bracket are cleaned")
            << u"，甲。\n）》乙"_qs << QStringList{u"甲。"_qs, u"乙"_qs};
        QTest::newRow("table cells joined with commas")
            << u"| 朝代 | | 人物 |\n|甲|乙|"_qs << QStringList{u"朝代，人物"_qs, u"甲，乙"_qs};
        QTest::newRow("bold markers removed") << u"**大禹**治水"_qs << QStringList{u"大禹治水"_qs};
        QTest::newRow("rules inside a line become commas")
            << u"上──下"_qs << QStringList{u"上，下"_qs};
        QTest::newRow("empty text") << QString() << QStringList{};
    }

    void chunkTexts() {
        QFETCH(QString, text);
        QFETCH(QStringList, chunks);
        QCOMPARE(tts::planChunks(text), chunks);
    }

    void longLineStartingWithMarksDropsThem() {
        const QString line = u"。。"_qs + sentence50().repeated(4);
        const QStringList chunks = tts::splitForSpeech(line);
        QCOMPARE(chunks.size(), 2);
        QVERIFY(chunks.first().startsWith(u'字'));
    }
};

QTEST_GUILESS_MAIN(TtsPlanTest)
#include "tts_plan_test.moc"
