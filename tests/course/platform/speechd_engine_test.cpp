#include "await_task.h"
#include "fake_speech_dispatcher.h"
#include "platform/speech_markup.h"
#include "platform/speechd/speechd_engine.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

struct Progress {
    QString text;
    int start;
    int end;
    QString word;
    friend bool operator==(const Progress&, const Progress&) = default;
};

} // namespace

// SpeechdEngine through the real libspeechd against a stand-in server that the test steers.
class SpeechdEngineTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeSpeechDispatcher> m_server;
    std::unique_ptr<SpeechdEngine> m_engine;

    QStringList commandsSince(qsizetype from) const { return m_server->commands().mid(from); }

private slots:
    void init() {
        m_server = std::make_unique<FakeSpeechDispatcher>();
        QVERIFY(m_server->listen());
        qputenv("SPEECHD_ADDRESS", m_server->address());
        m_engine = std::make_unique<SpeechdEngine>();
    }

    void cleanup() {
        m_engine.reset();
        m_server.reset();
    }

    void settingsReachTheServerOnItsScale() {
        QVERIFY(awaitTask(m_engine->setSpeakReturnsAtOnce()));
        QVERIFY(awaitTask(m_engine->languages()));
        const qsizetype from = m_server->commands().size();
        QVERIFY(awaitTask(m_engine->setRate(0.38)));
        QVERIFY(awaitTask(m_engine->setPitch(0.85)));
        QVERIFY(awaitTask(m_engine->setVolume(1.0)));
        QVERIFY(awaitTask(m_engine->setEngine(u"other"_qs)));
        QVERIFY(awaitTask(m_engine->setLanguage(u"cmn"_qs)));
        QVERIFY(awaitTask(m_engine->setVoice(u"Chinese (Mandarin)+female2"_qs, u"cmn"_qs)));
        QVERIFY(awaitTask(m_engine->useDefaultVoice()));
        QCOMPARE(commandsSince(from),
                 (QStringList{u"SET SELF RATE -24"_qs, u"SET SELF PITCH -33"_qs,
                              u"SET SELF VOLUME 100"_qs, u"SET SELF OUTPUT_MODULE other"_qs,
                              u"SET SELF LANGUAGE cmn"_qs,
                              u"SET SELF SYNTHESIS_VOICE Chinese (Mandarin)+female2"_qs,
                              u"SET SELF VOICE_TYPE MALE1"_qs}));
    }

    void languagesVoicesAndEnginesComeFromTheServer() {
        const auto languages = awaitTask(m_engine->languages());
        QVERIFY(languages);
        QCOMPARE(languages.value(), (QStringList{u"cmn"_qs, u"en"_qs}));

        const auto voices = awaitTask(m_engine->voices());
        QVERIFY(voices);
        QCOMPARE(voices.value().size(), 3);
        QCOMPARE(voices.value()[0].gender, QString());
        QCOMPARE(voices.value()[1].name, u"Chinese (Mandarin)+female2"_qs);
        QCOMPARE(voices.value()[1].locale, u"cmn"_qs);
        QCOMPARE(voices.value()[1].gender, u"female"_qs);
        QCOMPARE(voices.value()[2].gender, u"male"_qs);

        const auto engines = awaitTask(m_engine->engines());
        QVERIFY(engines);
        QCOMPARE(engines.value().size(), 2);
        QCOMPARE(engines.value()[1].name, u"other"_qs);
        // The list was asked for once, when the engine was made.
        QCOMPARE(m_server->commands().count(u"LIST SYNTHESIS_VOICES"_qs), 1);
    }

    void marksComeBackAsTheWordsOfTheText() {
        const QString text = u"大禹 & Qin𠀀。"_qs;
        QList<Progress> progress;
        QThread* deliveredOn = nullptr;
        connect(m_engine.get(), &SpeechEngine::progress, this,
                [&](const QString& spoken, int start, int end, const QString& word) {
                    progress.append({spoken, start, end, word});
                    deliveredOn = QThread::currentThread();
                });
        QSignalSpy completed(m_engine.get(), &SpeechEngine::completed);

        QVERIFY(awaitTask(m_engine->speak(text)));
        QCOMPARE(m_server->spokenTexts().last(), markWords(text).ssml.toUtf8());
        const size_t message = m_server->lastMessageId();
        m_server->sendBegin(message);
        for (const char* mark : {"0", "1", "2", "3", "9"})
            m_server->sendMark(message, mark);
        m_server->sendEnd(message);

        QTRY_COMPARE(completed.count(), 1);
        QCOMPARE(progress, (QList<Progress>{{text, 0, 1, u"大"_qs},
                                            {text, 1, 2, u"禹"_qs},
                                            {text, 5, 8, u"Qin"_qs},
                                            {text, 8, 10, u"𠀀"_qs}}));
        QCOMPARE(deliveredOn, QThread::currentThread());
    }

    // The reading loop pauses, then speaks the rest again before the server has reported
    // the cancellation: that report must not end the new utterance.
    void eventsOfAnEarlierUtteranceAreDropped() {
        QSignalSpy completed(m_engine.get(), &SpeechEngine::completed);
        QSignalSpy cancelled(m_engine.get(), &SpeechEngine::cancelled);
        QSignalSpy progress(m_engine.get(), &SpeechEngine::progress);

        QVERIFY(awaitTask(m_engine->speak(u"很久以前"_qs)));
        const size_t first = m_server->lastMessageId();
        m_server->sendBegin(first);
        m_server->sendMark(first, "0");
        QTRY_COMPARE(progress.count(), 1);

        QVERIFY(awaitTask(m_engine->pause()));
        QVERIFY(m_server->commands().contains(u"CANCEL SELF"_qs));
        // Marks still in flight after the pause are not reported.
        m_server->sendMark(first, "1");
        QVERIFY(awaitTask(m_engine->speak(u"以前"_qs)));
        const size_t second = m_server->lastMessageId();
        QVERIFY(second != first);

        m_server->sendCancel(first);
        m_server->sendEnd(first);
        m_server->sendBegin(second);
        m_server->sendMark(second, "1");
        QTRY_COMPARE(progress.count(), 2);
        QCOMPARE(progress.last().at(1).toInt(), 1);
        QCOMPARE(completed.count(), 0);
        QCOMPARE(cancelled.count(), 0);

        m_server->sendEnd(second);
        QTRY_COMPARE(completed.count(), 1);
        QCOMPARE(cancelled.count(), 0);
    }

    void aStoppedUtteranceReportsItsCancellation() {
        QSignalSpy completed(m_engine.get(), &SpeechEngine::completed);
        QSignalSpy cancelled(m_engine.get(), &SpeechEngine::cancelled);
        QVERIFY(awaitTask(m_engine->speak(u"夏商周"_qs)));
        QVERIFY(awaitTask(m_engine->stop()));
        m_server->sendCancel(m_server->lastMessageId());
        QTRY_COMPARE(cancelled.count(), 1);
        QCOMPARE(completed.count(), 0);
    }

    void aHangingServerHoldsUpNothing() {
        QVERIFY(awaitTask(m_engine->languages()));
        m_server->hold();
        {
            // The caller gives up on a call the server does not answer.
            auto pending = m_engine->setRate(0.5);
            QTRY_VERIFY(m_server->commands().contains(u"SET SELF RATE 0"_qs));
            QVERIFY(!pending.isReady());
        }
        m_server->release();
        // The late answer changed nothing for the calls that follow.
        QVERIFY(awaitTask(m_engine->setPitch(1.0)));
        QVERIFY(awaitTask(m_engine->speak(u"好"_qs)));
    }

    void destroyingTheEngineDoesNotWaitForAHangingCall() {
        QVERIFY(awaitTask(m_engine->languages()));
        m_server->hold();
        auto pending = m_engine->setVolume(0.5);
        QTRY_VERIFY(m_server->commands().contains(u"SET SELF VOLUME 0"_qs));
        m_engine.reset();
        m_server->release();
        const Result<void> late = awaitTask(std::move(pending));
        QVERIFY(late);
    }

    void aRestartedServerIsReconnectedWithTheSettingsMade() {
        QVERIFY(awaitTask(m_engine->setLanguage(u"cmn"_qs)));
        QVERIFY(awaitTask(m_engine->setRate(0.38)));
        QVERIFY(awaitTask(m_engine->speak(u"甲"_qs)));
        QCOMPARE(m_server->connections(), 1);

        m_server->shutDown();
        QVERIFY(m_server->listen());
        const qsizetype from = m_server->commands().size();
        QVERIFY(awaitTask(m_engine->speak(u"乙"_qs)));
        QCOMPARE(m_server->connections(), 2);
        const QStringList again = commandsSince(from);
        QVERIFY(again.contains(u"SET SELF SSML_MODE on"_qs));
        QVERIFY(again.contains(u"SET SELF LANGUAGE cmn"_qs));
        QVERIFY(again.contains(u"SET SELF RATE -24"_qs));
        QCOMPARE(m_server->spokenTexts().last(), markWords(u"乙"_qs).ssml.toUtf8());
    }

    void withoutAServerEveryRequestFailsClearly_data() {
        QTest::addColumn<QString>("request");
        for (const char* request : {"speak", "stop", "pause", "rate", "languages", "voices",
                                    "engines", "language", "voice", "defaultVoice"})
            QTest::newRow(request) << QString::fromLatin1(request);
    }

    void withoutAServerEveryRequestFailsClearly() {
        QFETCH(QString, request);
        m_engine.reset();
        m_server->shutDown();
        m_engine = std::make_unique<SpeechdEngine>();
        SpeechEngine& engine = *m_engine;
        const auto outcome = [&]() -> Result<void> {
            if (request == u"speak")
                return awaitTask(engine.speak(u"你好"_qs));
            if (request == u"stop")
                return awaitTask(engine.stop());
            if (request == u"pause")
                return awaitTask(engine.pause());
            if (request == u"rate")
                return awaitTask(engine.setRate(0.4));
            if (request == u"languages")
                return Result<void>::fail(awaitTask(engine.languages()).error());
            if (request == u"voices")
                return Result<void>::fail(awaitTask(engine.voices()).error());
            if (request == u"engines")
                return Result<void>::fail(awaitTask(engine.engines()).error());
            if (request == u"language")
                return awaitTask(engine.setLanguage(u"cmn"_qs));
            if (request == u"voice")
                return awaitTask(engine.setVoice(u"x"_qs, u"cmn"_qs));
            return awaitTask(engine.useDefaultVoice());
        }();
        QVERIFY(!outcome);
        QVERIFY2(outcome.error().contains(u"speech-dispatcher"_qs), qPrintable(outcome.error()));
    }
};

QTEST_GUILESS_MAIN(SpeechdEngineTest)
#include "speechd_engine_test.moc"
