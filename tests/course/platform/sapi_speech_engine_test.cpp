#include "await_task.h"
#include "fake_sapi_voice.h"
#include "platform/windows/sapi_speech_engine.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const std::wstring zira =
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\TTS_MS_EN-US_ZIRA_11.0";
const std::wstring huihui =
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\TTS_MS_ZH-CN_HUIHUI_11.0";
const std::wstring kangkang =
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\TTS_MS_ZH-CN_KANGKANG_11.0";

} // namespace

// SapiSpeechEngine's own logic over a stand-in for SAPI, which cannot run here; the SAPI core
// itself is built for Windows by the sapi_voice_mingw_build test.
class SapiSpeechEngineTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SapiSpeechEngine> m_engine;
    FakeSapi& sapi() { return FakeSapi::instance(); }

private slots:
    void init() {
        sapi() = FakeSapi{};
        // An English Windows with Chinese voices added.
        sapi().tokens = {{zira, L"Microsoft Zira Desktop", L"en-US", L"female"},
                         {huihui, L"Microsoft Huihui Desktop", L"zh-CN", L"female"},
                         {kangkang, L"Microsoft Kangkang", L"zh-CN", L"male"}};
        sapi().defaultId = zira;
        m_engine = std::make_unique<SapiSpeechEngine>();
    }

    void cleanup() { m_engine.reset(); }

    void voicesLanguagesAndTheEngine() {
        const auto voices = awaitTask(m_engine->voices());
        QVERIFY(voices);
        QCOMPARE(voices.value().size(), 3);
        const EngineVoice& chinese = voices.value()[1];
        QCOMPARE(chinese.name, u"Microsoft Huihui Desktop"_qs);
        QCOMPARE(chinese.identifier, QString::fromStdWString(huihui));
        QCOMPARE(chinese.locale, u"zh-CN"_qs);
        QCOMPARE(chinese.gender, u"female"_qs);

        const auto languages = awaitTask(m_engine->languages());
        QVERIFY(languages);
        QCOMPARE(languages.value(), (QStringList{u"en-US"_qs, u"zh-CN"_qs}));

        const auto engines = awaitTask(m_engine->engines());
        QVERIFY(engines);
        QCOMPARE(engines.value().size(), 1);
        QVERIFY(awaitTask(m_engine->setEngine(engines.value()[0].name)));
        QVERIFY(!awaitTask(m_engine->setEngine(u"com.google.android.tts"_qs)));
    }

    void aLanguageIsSetByChoosingAVoiceThatSpeaksIt() {
        QVERIFY(awaitTask(m_engine->setLanguage(u"zh-CN"_qs)));
        QCOMPARE(sapi().currentId, huihui);
        QVERIFY(awaitTask(m_engine->setVoice(u"Microsoft Kangkang"_qs, u"zh-CN"_qs)));
        QCOMPARE(sapi().currentId, kangkang);
        // The system's default voice speaks English: the default for Chinese is its first voice.
        QVERIFY(awaitTask(m_engine->useDefaultVoice()));
        QCOMPARE(sapi().currentId, huihui);
        QVERIFY(!awaitTask(m_engine->setLanguage(u"fr-FR"_qs)));
        QVERIFY(!awaitTask(m_engine->setVoice(u"Microsoft Hanhan"_qs, u"zh-TW"_qs)));
    }

    void settingsReachSapiOnItsScale() {
        QVERIFY(awaitTask(m_engine->setRate(0.38)));
        QVERIFY(awaitTask(m_engine->setVolume(1.0)));
        QVERIFY(awaitTask(m_engine->setPitch(0.85)));
        QVERIFY(awaitTask(m_engine->speak(u"禹"_qs)));
        QCOMPARE(sapi().rate, -2);
        QCOMPARE(sapi().volume, 100);
        QCOMPARE(sapi().spoken.back(), std::wstring(L"<pitch absmiddle=\"-3\">禹</pitch>"));
    }

    void wordPositionsInTheMarkupMapBackToTheText() {
        QSignalSpy progress(m_engine.get(), &SpeechEngine::progress);
        QVERIFY(awaitTask(m_engine->setPitch(1.1)));
        const QString text = u"A&B 夏朝"_qs;
        QVERIFY(awaitTask(m_engine->speak(text)));
        QCOMPARE(sapi().spoken.back(),
                 std::wstring(L"<pitch absmiddle=\"2\">A&amp;B 夏朝</pitch>"));
        sapi().events.word(sapi().lastStream, 22, 5);
        sapi().events.word(sapi().lastStream, 29, 2);
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress[0], (QVariantList{text, 1, 2, u"&"_qs}));
        QCOMPARE(progress[1], (QVariantList{text, 4, 6, u"夏朝"_qs}));
    }

    void onlyTheLatestStreamIsReported() {
        QSignalSpy completed(m_engine.get(), &SpeechEngine::completed);
        QSignalSpy cancelled(m_engine.get(), &SpeechEngine::cancelled);
        QSignalSpy progress(m_engine.get(), &SpeechEngine::progress);
        QVERIFY(awaitTask(m_engine->speak(u"很久以前"_qs)));
        const unsigned long first = sapi().lastStream;
        QVERIFY(awaitTask(m_engine->pause()));
        QCOMPARE(sapi().stops, 1);
        QVERIFY(awaitTask(m_engine->speak(u"以前"_qs)));
        const unsigned long second = sapi().lastStream;

        sapi().events.word(first, 22, 1);
        sapi().events.ended(first);
        QCOMPARE(progress.count(), 0);
        QCOMPARE(completed.count() + cancelled.count(), 0);

        sapi().events.ended(second);
        sapi().events.ended(second);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(cancelled.count(), 0);
    }

    void aStoppedStreamEndsAsCancelled() {
        QSignalSpy completed(m_engine.get(), &SpeechEngine::completed);
        QSignalSpy cancelled(m_engine.get(), &SpeechEngine::cancelled);
        QVERIFY(awaitTask(m_engine->speak(u"夏商周"_qs)));
        QVERIFY(awaitTask(m_engine->stop()));
        sapi().events.word(sapi().lastStream, 22, 1);
        sapi().events.ended(sapi().lastStream);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(completed.count(), 0);
    }

    void withoutSapiEveryRequestFails_data() {
        QTest::addColumn<QString>("request");
        for (const char* request : {"speak", "stop", "rate", "languages", "voices", "language"})
            QTest::newRow(request) << QString::fromLatin1(request);
    }

    void withoutSapiEveryRequestFails() {
        QFETCH(QString, request);
        sapi().unavailable = true;
        SapiSpeechEngine engine;
        const auto outcome = [&]() -> Result<void> {
            if (request == u"speak")
                return awaitTask(engine.speak(u"你好"_qs));
            if (request == u"stop")
                return awaitTask(engine.stop());
            if (request == u"rate")
                return awaitTask(engine.setRate(0.4));
            if (request == u"languages")
                return Result<void>::fail(awaitTask(engine.languages()).error());
            if (request == u"voices")
                return Result<void>::fail(awaitTask(engine.voices()).error());
            return awaitTask(engine.setLanguage(u"zh-CN"_qs));
        }();
        QVERIFY(!outcome);
        QVERIFY2(outcome.error().contains(u"Class not registered"_qs), qPrintable(outcome.error()));
    }
};

QTEST_GUILESS_MAIN(SapiSpeechEngineTest)
#include "sapi_speech_engine_test.moc"
