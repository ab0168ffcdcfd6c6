#include "speech/tts_voice.h"

#include <QTest>

class TtsVoiceTest : public QObject {
    Q_OBJECT

private slots:
    void chineseTest_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("zh-cn") << u"zh-cn"_qs << true;
        QTest::newRow("cmn-hans-cn") << u"cmn-hans-cn"_qs << true;
        QTest::newRow("bare cmn") << u"cmn"_qs << true;
        QTest::newRow("word boundary after zh needed") << u"zh_cn"_qs << false;
        QTest::newRow("named") << u"x-chinese-yue"_qs << true;
        QTest::newRow("upper case is the caller's job") << u"ZH-CN"_qs << false;
        QTest::newRow("english") << u"en-us"_qs << false;
    }
    void chineseTest() {
        QFETCH(QString, text);
        QFETCH(bool, chinese);
        QCOMPARE(langKeyOf(text).has_value(), chinese);
    }

    void genderRule_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gender");
        QTest::newRow("engine says Female, any case")
            << u"Female"_qs << u"Kangming"_qs << u"female"_qs;
        QTest::newRow("engine gender wins over the name")
            << u"male"_qs << u"Mandarin+female2"_qs << u"male"_qs;
        QTest::newRow("unknown engine gender falls back")
            << u"neutral"_qs << u"x-woman"_qs << u"female"_qs;
        QTest::newRow("female before male") << QString() << u"Female voice"_qs << u"female"_qs;
        QTest::newRow("woman holds man") << QString() << u"woman"_qs << u"female"_qs;
        QTest::newRow("晓晓") << QString() << u"Microsoft 晓晓"_qs << u"female"_qs;
        QTest::newRow("云飞") << QString() << u"云飞"_qs << u"male"_qs;
        QTest::newRow("htm") << QString() << u"cmn-htm-local"_qs << u"female"_qs;
        QTest::newRow("htz only") << QString() << u"cmn-htz-local"_qs << u"male"_qs;
        QTest::newRow("no marker") << QString() << u"Tingting"_qs << QString();
    }
    void genderRule() {
        QFETCH(QString, given);
        QFETCH(QString, name);
        QFETCH(QString, gender);
        const auto found = genderOfVoice(EngineVoice{name, {}, u"zh-CN"_qs, given}, name);
        QCOMPARE(found.value_or(QString()), gender);
    }

    void chineseVoicesAreFilteredAndSortedByGender() {
        const QList<EngineVoice> listed{
            {u"Yunfei 男声"_qs, {}, u"zh-CN"_qs, {}},
            {u"Plain"_qs, {}, u"zh-TW"_qs, {}},
            {u"Samantha"_qs, {}, u"en-US"_qs, u"female"_qs},
            {{}, u"id-only"_qs, u"cmn"_qs, u"female"_qs},
            {u"NoLocale"_qs, {}, {}, u"female"_qs},
            {u"Second male"_qs, {}, u"zh-CN"_qs, {}},
        };
        const QList<TtsVoice> expected{
            {u"id-only"_qs, u"cmn"_qs, u"female"_qs},
            {u"Yunfei 男声"_qs, u"zh-CN"_qs, u"male"_qs},
            {u"Second male"_qs, u"zh-CN"_qs, u"male"_qs},
            {u"Plain"_qs, u"zh-TW"_qs, std::nullopt},
        };
        QCOMPARE(chineseVoicesOf(listed), expected);
    }
};

QTEST_GUILESS_MAIN(TtsVoiceTest)
#include "tts_voice_test.moc"
