#include "quick_speech_fixture.h"
#include "speech/settings.h"

#include <QRegularExpression>
#include <QTest>

namespace {
const QByteArray scene = R"(
import QtQuick
import Course
Item {
    SettingsScreen {
        objectName: "screen"
        anchors.fill: parent
    }
}
)";
} // namespace

// The voice section of the settings page and what it stores.
class SettingsScreenTest : public QObject {
    Q_OBJECT

    static SettingsViewModel* settingsOf(QuickSpeechFixture& f) {
        return f.item(u"screen"_qs)->property("viewModel").value<SettingsViewModel*>();
    }

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(u"qrc:/"_qs)); }

    void openingWithNothingStored() {
        QuickSpeechFixture f;
        QVERIFY(f.load(scene));
        QVERIFY(f.item(u"sys_female"_qs)->property("checked").toBool());
        QVERIFY(!f.item(u"sys_male"_qs)->property("checked").toBool());
        QTRY_COMPARE(f.speech.stored<double>(u"tts_pitch"_qs), 1.1);
        QCOMPARE(f.speech.stored<QString>(u"tts_gender"_qs), u"female"_qs);
        QCOMPARE(f.speech.stored<QString>(u"voice_source"_qs), std::nullopt);
        QCOMPARE(f.text(u"rateValue"_qs), u"0.38"_qs);
    }

    void anUnknownStoredSourceBecomesTheFemaleVoice_data() {
        QTest::addColumn<PrefValue>("stored");
        QTest::newRow("old value") << PrefValue(u"tts_local"_qs);
        QTest::newRow("another type") << PrefValue(qint64(2));
    }
    void anUnknownStoredSourceBecomesTheFemaleVoice() {
        QFETCH(PrefValue, stored);
        QuickSpeechFixture f;
        QVERIFY(f.speech.prefs->setValue(u"voice_source"_qs, stored));
        QVERIFY(f.load(scene));
        QCOMPARE(f.speech.stored<QString>(u"voice_source"_qs), u"sys_female"_qs);
        QVERIFY(f.item(u"sys_female"_qs)->property("checked").toBool());
    }

    void theSliderShowsTheStoredRateBeforeAnyReading() {
        QuickSpeechFixture f;
        QVERIFY(f.speech.prefs->set(u"tts_rate"_qs, 0.6));
        QVERIFY(f.load(scene));
        QCOMPARE(f.text(u"rateValue"_qs), u"0.60"_qs);
        QCOMPARE(f.item(u"rateSlider"_qs)->property("value").toDouble(), 0.6);
    }

    void maleBeforeAnyReadingUsesTheDefaultVoiceAtALowerPitch() {
        QuickSpeechFixture f;
        QVERIFY(f.load(scene));
        clickItem(f.view, f.item(u"sys_male"_qs));
        QTRY_COMPARE(f.speech.stored<double>(u"tts_pitch"_qs), 0.85);
        QCOMPARE(f.speech.stored<QString>(u"voice_source"_qs), u"sys_male"_qs);
        QCOMPARE(f.speech.stored<QString>(u"tts_gender"_qs), u"male"_qs);
        QCOMPARE(f.speech.stored<QString>(u"tts_voice"_qs), QString());
        QCOMPARE(f.speech.engine->count(u"useDefaultVoice"_qs), 1);
    }

    void eachGenderSelectsItsVoice() {
        QuickSpeechFixture f;
        f.speech.engine->voiceList = QList<EngineVoice>{
            {u"Mandarin+m3"_qs, {}, u"cmn"_qs, u"male"_qs},
            {u"Mandarin+f2"_qs, {}, u"cmn"_qs, u"female"_qs},
        };
        QCoro::waitFor(f.service().prepare());
        QVERIFY(f.load(scene));
        clickItem(f.view, f.item(u"sys_male"_qs));
        QTRY_COMPARE(f.speech.stored<QString>(u"tts_voice"_qs), u"Mandarin+m3"_qs);
        QTRY_COMPARE(f.speech.engine->calls.last(), u"setPitch 0.85"_qs);
        clickItem(f.view, f.item(u"sys_female"_qs));
        QTRY_COMPARE(f.speech.stored<QString>(u"tts_voice"_qs), u"Mandarin+f2"_qs);
        QTRY_COMPARE(f.speech.stored<double>(u"tts_pitch"_qs), 1.1);
    }

    void theSliderStoresEachStep() {
        QuickSpeechFixture f;
        QVERIFY(f.load(scene));
        QQuickItem* slider = f.item(u"rateSlider"_qs);
        slider->forceActiveFocus();
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(&f.view, Qt::Key_Left);
        QTRY_COMPARE(f.speech.stored<double>(u"tts_rate"_qs), 0.28);
        QCOMPARE(f.text(u"rateValue"_qs), u"0.28"_qs);
        QTest::keyClick(&f.view, Qt::Key_Right);
        QTRY_COMPARE(f.speech.stored<double>(u"tts_rate"_qs), 0.32);
    }
};

QTEST_MAIN(SettingsScreenTest)
#include "settings_screen_test.moc"
