#include "await_task.h"
#include "platform/speech_markup.h"
#include "platform/speechd/speechd_engine.h"
#include "sound_rig.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString sentence = u"很久很久以前，黄河边上住着一个部落。"_qs;
const QString longer =
    u"大禹带领大家治理洪水，十三年里三次经过家门都没有进去，后来人们都很敬重他。"_qs;
const QString shortText = u"黄河边上住着一个部落。"_qs;

constexpr float loud = SoundRig::soundLevel;

// Waits until the capture holds everything played up to `time`.
Recording recordingUntil(const SoundCapture& capture, SoundClock::time_point time) {
    QDeadlineTimer deadline(20000);
    for (;;) {
        Recording recording = capture.recording();
        if ((!recording.samples.isEmpty() && recording.timeOf(recording.samples.size()) > time) ||
            deadline.hasExpired())
            return recording;
        QTest::qWait(20);
    }
}

} // namespace

// The real speech-dispatcher and espeak-ng, heard through a null sink.
class SpeechdSoundTest : public QObject {
    Q_OBJECT

    std::shared_ptr<SoundRig> m_rig;
    std::unique_ptr<SpeechdEngine> m_engine;

    // Speaks and waits for the end; gives what the sink played.
    std::optional<Recording> spoken(const QString& text) {
        auto capture = m_rig->capture();
        QSignalSpy completed(m_engine.get(), &SpeechEngine::completed);
        if (!capture || !awaitTask(m_engine->speak(text)) || !completed.wait(60000))
            return std::nullopt;
        return recordingUntil(*capture.value(), SoundClock::now() + 300ms);
    }

    std::optional<double> pitchOf(const QString& text) {
        const auto recording = spoken(text);
        return recording ? recording->pitch() : std::nullopt;
    }

private slots:
    void initTestCase() {
        auto rig = SoundRig::start();
        if (!rig)
            SKIP_WITHOUT_SOUND(u"no sound rig here: "_qs + rig.error());
        m_rig = rig.value();
    }

    void init() {
        m_engine = std::make_unique<SpeechdEngine>();
        QVERIFY(awaitTask(m_engine->setSpeakReturnsAtOnce()));
        QVERIFY(awaitTask(m_engine->setRate(0.5)));
        QVERIFY(awaitTask(m_engine->setPitch(1.0)));
        QVERIFY(awaitTask(m_engine->setVolume(1.0)));
        const auto languages = awaitTask(m_engine->languages());
        QVERIFY2(languages, qPrintable(languages.error()));
        QVERIFY(languages.value().contains(u"cmn"_qs));
        QVERIFY(awaitTask(m_engine->setLanguage(u"cmn"_qs)));
    }

    void cleanup() { m_engine.reset(); }

    void chineseIsSpokenWithItsWordsInOrder() {
        QVERIFY(awaitTask(m_engine->setRate(0.38)));
        auto capture = m_rig->capture();
        QVERIFY2(capture, qPrintable(capture.error()));
        QList<WordSpan> words;
        connect(m_engine.get(), &SpeechEngine::progress, this,
                [&](const QString& text, int start, int end, const QString& word) {
                    QCOMPARE(text, sentence);
                    QCOMPARE(word, text.mid(start, end - start));
                    words.append({start, end});
                });
        QSignalSpy completed(m_engine.get(), &SpeechEngine::completed);

        QVERIFY(awaitTask(m_engine->speak(sentence)));
        QVERIFY(completed.wait(60000));
        const Recording recording = recordingUntil(*capture.value(), SoundClock::now() + 300ms);

        const auto first = recording.firstAbove(loud);
        const auto last = recording.lastAbove(loud);
        QVERIFY2(first && last, "nothing was heard");
        const double heard = double(*last - *first) / recording.sampleRate;
        // 16 characters at a child's pace: several seconds of clearly audible speech.
        QVERIFY2(heard > 16 * 0.2, qPrintable(QString::number(heard)));
        QVERIFY2(recording.rms(*first, *last) > 0.05,
                 qPrintable(QString::number(recording.rms(*first, *last))));

        QCOMPARE(words, markWords(sentence).words);
    }

    void pauseSilencesTheUtterance() {
        auto capture = m_rig->capture();
        QVERIFY2(capture, qPrintable(capture.error()));
        QSignalSpy progress(m_engine.get(), &SpeechEngine::progress);
        QSignalSpy completed(m_engine.get(), &SpeechEngine::completed);
        QSignalSpy cancelled(m_engine.get(), &SpeechEngine::cancelled);

        QVERIFY(awaitTask(m_engine->speak(longer)));
        QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 4, 20000);
        const auto pausedAt = SoundClock::now();
        QVERIFY(awaitTask(m_engine->pause()));
        const auto answeredAt = SoundClock::now();

        const Recording recording = recordingUntil(*capture.value(), answeredAt + 2s);
        const auto before = recording.firstAbove(loud, recording.indexAt(pausedAt - 1s));
        QVERIFY2(before && *before < recording.indexAt(pausedAt),
                 "it was not speaking when paused");
        const auto after = recording.firstAbove(loud, recording.indexAt(answeredAt + 500ms));
        QVERIFY2(!after, "still speaking after the pause");
        QTRY_COMPARE(cancelled.count(), 1);
        QCOMPARE(completed.count(), 0);
    }

    // The reading loop resumes at once, and takes a completion or a cancellation alike for
    // the end of what it spoke: the old utterance's cancellation, reported after the new
    // speak request, must not pass for the new utterance's end.
    void theNextUtteranceEndsOnlyWhenItIsHeard() {
        auto capture = m_rig->capture();
        QVERIFY2(capture, qPrintable(capture.error()));
        QSignalSpy progress(m_engine.get(), &SpeechEngine::progress);
        bool resumed = false;
        QList<std::pair<QString, SoundClock::time_point>> ends; // after the resume
        const auto noteEnd = [&](const QString& kind) {
            if (resumed)
                ends.append({kind, SoundClock::now()});
        };
        connect(m_engine.get(), &SpeechEngine::completed, this, [&] { noteEnd(u"completed"_qs); });
        connect(m_engine.get(), &SpeechEngine::cancelled, this, [&] { noteEnd(u"cancelled"_qs); });

        QVERIFY(awaitTask(m_engine->speak(longer)));
        QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 3, 20000);
        QVERIFY(awaitTask(m_engine->pause()));
        const auto resumedAt = SoundClock::now();
        resumed = true;
        QVERIFY(awaitTask(m_engine->speak(shortText)));
        QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 30000);
        const auto endedAt = ends.first().second;

        const Recording recording = recordingUntil(*capture.value(), endedAt + 2s);
        const auto heard = recording.firstAbove(loud, recording.indexAt(resumedAt + 300ms));
        QVERIFY2(heard, "the new utterance was not heard");
        const auto lateSound = recording.firstAbove(loud, recording.indexAt(endedAt + 300ms));
        QVERIFY2(!lateSound, "an end was reported while the new utterance still sounded");
        QCOMPARE(ends.size(), 1);
        QCOMPARE(ends.first().first, u"completed"_qs);
    }

    void pitchScalesTheVoicesFrequency() {
        const auto normal = pitchOf(shortText);
        QVERIFY(awaitTask(m_engine->setPitch(0.85)));
        const auto low = pitchOf(shortText);
        QVERIFY(awaitTask(m_engine->setPitch(1.1)));
        const auto high = pitchOf(shortText);
        QVERIFY(normal && low && high);
        qInfo("pitch 0.85: %.0f Hz, 1.0: %.0f Hz, 1.1: %.0f Hz", *low, *normal, *high);
        QVERIFY2(std::abs(*low / *normal - 0.85) < 0.06,
                 qPrintable(QString::number(*low / *normal)));
        QVERIFY2(std::abs(*high / *normal - 1.1) < 0.06,
                 qPrintable(QString::number(*high / *normal)));
    }

    void theDefaultVoiceComesBackAfterAChosenOne() {
        const auto standard = pitchOf(shortText);
        QVERIFY(awaitTask(
            m_engine->setVoice(u"Chinese (Mandarin, latin as English)+female2"_qs, u"cmn"_qs)));
        const auto female = pitchOf(shortText);
        QVERIFY(awaitTask(m_engine->useDefaultVoice()));
        const auto again = pitchOf(shortText);
        QVERIFY(standard && female && again);
        qInfo("default %.0f Hz, female2 %.0f Hz, default again %.0f Hz", *standard, *female,
              *again);
        QVERIFY(*female > *standard * 1.3);
        QVERIFY(std::abs(*again / *standard - 1.0) < 0.1);
    }

    void aRestartedServerIsReconnected() {
        QVERIFY(awaitTask(m_engine->setPitch(1.5)));
        QVERIFY(spoken(shortText));
        QVERIFY(m_rig->stopSpeechDispatcher());
        QVERIFY(m_rig->startSpeechDispatcher());
        // The same engine speaks again, in Mandarin and at the pitch it was given.
        const auto again = spoken(shortText);
        QVERIFY2(again, "nothing was spoken after the restart");
        const auto pitch = again->pitch();
        QVERIFY(pitch);
        // About 97 Hz at the normal pitch, half as much again at 1.5.
        QVERIFY2(*pitch > 125, qPrintable(QString::number(*pitch)));
        const auto first = again->firstAbove(loud);
        const auto last = again->lastAbove(loud);
        QVERIFY(first && last);
        QVERIFY(double(*last - *first) / again->sampleRate > 10 * 0.2);
    }

    void mandarinVoicesTellTheirGender() {
        const auto voices = awaitTask(m_engine->voices());
        QVERIFY2(voices, qPrintable(voices.error()));
        int female = 0, male = 0, unknown = 0;
        for (const EngineVoice& voice : voices.value()) {
            if (!voice.locale.startsWith(u"cmn"_qs))
                continue;
            if (voice.gender == u"female")
                ++female;
            else if (voice.gender == u"male")
                ++male;
            else
                ++unknown;
            if (voice.name == u"Chinese (Mandarin, latin as English)"_qs)
                QCOMPARE(voice.gender, QString());
        }
        qInfo("Mandarin voices: %d female, %d male, %d without gender (of %lld voices)", female,
              male, unknown, qlonglong(voices.value().size()));
        QVERIFY(female >= 10);
        QVERIFY(male >= 10);
    }
};

QTEST_GUILESS_MAIN(SpeechdSoundTest)
#include "speechd_sound_test.moc"
