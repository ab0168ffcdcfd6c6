#include "speech_fixture.h"

#include <QTest>

// Preparing the engine, choosing voices, and the rate and pitch the service keeps.
class TtsServiceTest : public QObject {
    Q_OBJECT

private slots:
    void languageChoice_data() {
        QTest::addColumn<std::optional<QStringList>>("listed");
        QTest::addColumn<bool>("hangs");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("none listed") << std::optional(QStringList{}) << false << u"zh-CN"_qs;
        QTest::newRow("refused") << std::optional<QStringList>() << false << u"zh-CN"_qs;
        QTest::newRow("no answer in time")
            << std::optional(QStringList{u"en-US"_qs}) << true << u"zh-CN"_qs;
        QTest::newRow("first that qualifies, as spelt")
            << std::optional(QStringList{u"en-US"_qs, u"ZH-TW"_qs, u"zh-CN"_qs}) << false
            << u"ZH-TW"_qs;
        QTest::newRow("espeak's Mandarin")
            << std::optional(QStringList{u"en"_qs, u"cmn"_qs}) << false << u"cmn"_qs;
    }
    void languageChoice() {
        QFETCH(std::optional<QStringList>, listed);
        QFETCH(bool, hangs);
        QFETCH(QString, chosen);
        SpeechFixture f;
        f.engine->languageList = listed;
        if (hangs)
            f.engine->hanging << u"languages"_qs;
        QCOMPARE(QCoro::waitFor(f.service->prepare()), std::nullopt);
        QCOMPARE(f.engine->calls.filter(u"setLanguage"_qs),
                 QStringList{u"setLanguage "_qs + chosen});
        QVERIFY(f.service->isPrepared());
    }

    void noChineseLanguageMeansNoVoices() {
        SpeechFixture f;
        f.engine->languageList = QStringList{u"en-US"_qs, u"fr-FR"_qs};
        f.engine->engineList = QList<EngineInfo>{{u"espeak-ng"_qs}};
        const auto message = QCoro::waitFor(f.service->start(u"dayu"_qs, u"大禹治水。"_qs, {}));
        QCOMPARE(message, u"没有找到可用的中文语音，请先在系统里安装中文语音再朗读。"_qs);
        QCOMPARE(f.engine->count(u"setLanguage"_qs), 0);
        QCOMPARE(f.engine->count(u"voices"_qs), 0);
        QCOMPARE(f.engine->count(u"setEngine"_qs), 0);
        QCOMPARE(f.service->status(), TtsStatus::withMessage(*message));
        // A failed preparation is tried again by the next reading.
        QVERIFY(!f.service->isPrepared());
        QCoro::waitFor(f.service->start(u"dayu"_qs, u"大禹治水。"_qs, {}));
        QCOMPARE(f.engine->count(u"setSpeakReturnsAtOnce"_qs), 2);
    }

    void googleEngineIsTriedWhenNoLanguageQualifies() {
        SpeechFixture f;
        f.engine->languageList = QStringList{u"en-US"_qs};
        f.engine->engineList = QList<EngineInfo>{{u"pico"_qs}, {u"com.google.android.tts"_qs}};
        QCoro::waitFor(f.service->prepare());
        QCOMPARE(f.engine->calls.filter(u"setEngine"_qs),
                 QStringList{u"setEngine com.google.android.tts"_qs});
        QCOMPARE(f.engine->count(u"languages"_qs), 2);
    }

    void preparationReadsTheStoredChoices() {
        SpeechFixture f;
        QVERIFY(f.prefs->set(u"tts_rate"_qs, 0.9));
        QVERIFY(f.prefs->set(u"tts_pitch"_qs, 0.85));
        QVERIFY(f.prefs->set(u"tts_voice"_qs, u"Tingting"_qs));
        QCOMPARE(QCoro::waitFor(f.service->prepare()), std::nullopt);
        QCOMPARE(f.service->rate(), 0.72);
        const QStringList expected{u"setSpeakReturnsAtOnce"_qs,
                                   u"setRate 0.72"_qs,
                                   u"setVolume 1"_qs,
                                   u"setPitch 0.85"_qs,
                                   u"languages"_qs,
                                   u"setLanguage zh-CN"_qs,
                                   u"voices"_qs,
                                   u"setVoice Tingting"_qs};
        QCOMPARE(f.engine->calls, expected);
        // Once prepared, a preparation does nothing.
        QCoro::waitFor(f.service->prepare());
        QCOMPARE(f.engine->calls.size(), expected.size());
    }

    void aStoredVoiceNoLongerOfferedIsIgnored() {
        SpeechFixture f;
        QVERIFY(f.prefs->set(u"tts_voice"_qs, u"Gone"_qs));
        QCoro::waitFor(f.service->prepare());
        QCOMPARE(f.engine->count(u"setVoice"_qs), 0);
        QCOMPARE(f.stored<QString>(u"tts_voice"_qs), u"Gone"_qs);
    }

    void unreadableStoredValuesKeepTheDefaults() {
        SpeechFixture f;
        QVERIFY(f.prefs->set(u"tts_rate"_qs, u"fast"_qs));
        QTest::ignoreMessage(QtDebugMsg,
                             "TTS prefs failed: Preference tts_rate holds another type");
        QCoro::waitFor(f.service->prepare());
        QCOMPARE(f.service->rate(), TtsService::defaultRate);
    }

    void rateIsClampedAndStored_data() {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("kept");
        QTest::newRow("below") << 0.1 << 0.28;
        QTest::newRow("inside") << 0.5 << 0.5;
        QTest::newRow("above") << 0.9 << 0.72;
    }
    void rateIsClampedAndStored() {
        QFETCH(double, asked);
        QFETCH(double, kept);
        SpeechFixture f;
        QVERIFY(QCoro::waitFor(f.service->setRate(asked)).isOk());
        QCOMPARE(f.stored<double>(u"tts_rate"_qs), kept);
        // Not prepared: the engine hears of it at the next preparation.
        QCOMPARE(f.engine->count(u"setRate"_qs), 0);
    }

    void aRefusedRateIsNotStored() {
        SpeechFixture f;
        QCoro::waitFor(f.service->prepare());
        f.engine->refused << u"setRate"_qs;
        QVERIFY(!QCoro::waitFor(f.service->setRate(0.5)).isOk());
        QCOMPARE(f.stored<double>(u"tts_rate"_qs), std::nullopt);
    }

    void theRateInForceIsTheStoredOneBeforeAnyReading() {
        SpeechFixture f;
        QCOMPARE(f.service->rateInForce(), TtsService::defaultRate);
        QVERIFY(f.prefs->set(u"tts_rate"_qs, 0.6));
        QCOMPARE(f.service->rateInForce(), 0.6);
        QVERIFY(QCoro::waitFor(f.service->setRate(0.44)).isOk());
        QCOMPARE(f.service->rateInForce(), 0.44);
    }

    void pitchFollowsGender_data() {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<double>("pitch");
        QTest::newRow("male") << u"male"_qs << 0.85;
        QTest::newRow("female") << u"female"_qs << 1.1;
        QTest::newRow("anything else") << u"robot"_qs << 1.0;
    }
    void pitchFollowsGender() {
        QFETCH(QString, gender);
        QFETCH(double, pitch);
        SpeechFixture f;
        QCoro::waitFor(f.service->setGenderPitch(gender));
        QCOMPARE(f.stored<double>(u"tts_pitch"_qs), pitch);
        QCOMPARE(f.stored<QString>(u"tts_gender"_qs), gender);
        QCOMPARE(f.engine->count(u"setPitch"_qs), 0);
        QCoro::waitFor(f.service->prepare());
        QCoro::waitFor(f.service->setGenderPitch(gender));
        QCOMPARE(f.engine->calls.last(), u"setPitch "_qs + QString::number(pitch));
    }

    void aRefusedVoiceIsNotStored() {
        SpeechFixture f;
        QCoro::waitFor(f.service->prepare());
        const TtsVoice voice = f.service->voices().first();
        QCoro::waitFor(f.service->setVoice(voice));
        QCOMPARE(f.stored<QString>(u"tts_voice"_qs), voice.name);
        f.engine->refused << u"useDefaultVoice"_qs;
        QCoro::waitFor(f.service->setVoice(std::nullopt));
        QCOMPARE(f.stored<QString>(u"tts_voice"_qs), voice.name);
    }

    void reinitProbesTheEngineAgain() {
        SpeechFixture f;
        QCoro::waitFor(f.service->prepare());
        QCOMPARE(f.service->chineseVoices().size(), 1);
        QCoro::waitFor(f.service->reinit());
        QVERIFY(!f.service->isPrepared());
        QVERIFY(f.service->chineseVoices().isEmpty());
        QCoro::waitFor(f.service->prepare());
        QCOMPARE(f.engine->count(u"voices"_qs), 2);
    }

    void settingsCannotBeOpenedOnTheDesktop() { QVERIFY(!TtsService::openTtsSettings()); }
};

QTEST_GUILESS_MAIN(TtsServiceTest)
#include "tts_service_test.moc"
