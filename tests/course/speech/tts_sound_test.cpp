#include "platform/preferences.h"
#include "platform/speechd/speechd_engine.h"
#include "sound_rig.h"
#include "speech/tts_service.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QString twoChunks =
    u"很久很久以前，黄河边上住着一个部落。\n大禹带领大家治理洪水，十三年里三次经过家门都没有进去。"_qs;
constexpr float loud = SoundRig::soundLevel;

// What the sink has played, once it has caught up with the present moment.
Recording playedSoFar(const SoundCapture& capture) {
    const auto now = SoundClock::now();
    QDeadlineTimer deadline(10000);
    Recording recording = capture.recording();
    while ((recording.samples.isEmpty() || recording.timeOf(recording.samples.size()) < now) &&
           !deadline.hasExpired()) {
        QTest::qWait(20);
        recording = capture.recording();
    }
    return recording;
}
} // namespace

// A lesson read aloud by the speech service through the real speech-dispatcher and
// espeak-ng, heard in a private null sink.
class TtsSoundTest : public QObject {
    Q_OBJECT

    std::shared_ptr<SoundRig> m_rig;
    QTemporaryDir m_dir;
    std::unique_ptr<TtsService> m_service;

private slots:
    void initTestCase() {
        auto rig = SoundRig::start();
        if (!rig)
            SKIP_WITHOUT_SOUND(u"the speech engine cannot start here: "_qs + rig.error());
        m_rig = rig.value();
    }

    void init() {
        m_service = std::make_unique<TtsService>(
            std::make_shared<SpeechdEngine>(),
            std::make_shared<JsonFilePreferences>(m_dir.filePath(u"preferences.json"_qs)));
    }
    void cleanup() { m_service.reset(); }

    void aTwoChunkReadingIsHeardToTheEnd() {
        auto capture = m_rig->capture();
        QVERIFY2(capture, qPrintable(capture.error()));
        QSignalSpy statuses(m_service.get(), &TtsService::statusChanged);
        const auto message = QCoro::waitFor(m_service->start(u"dayu"_qs, twoChunks, {}));
        QVERIFY2(!message, qPrintable(message.value_or(QString())));
        QCOMPARE(m_service->status(), TtsStatus::idle());
        QCOMPARE(statuses.size(), 4); // 0/2, 1/2, 2/2, idle

        const Recording heard = playedSoFar(*capture.value());
        const auto first = heard.firstAbove(loud);
        const auto last = heard.lastAbove(loud);
        QVERIFY2(first && last, "nothing was heard");
        // Two sentences of some forty characters at a calm pace: several seconds of speech.
        const double spokenSeconds = double(*last - *first) / heard.sampleRate;
        QVERIFY2(spokenSeconds > 4.0, qPrintable(QString::number(spokenSeconds)));
        QVERIFY(heard.rms(*first, *last) > 0.02);
    }

    void pauseFallsSilentAndResumeReadsOn() {
        auto capture = m_rig->capture();
        QVERIFY2(capture, qPrintable(capture.error()));
        auto reading = m_service->start(u"dayu"_qs, twoChunks, {});
        QTRY_VERIFY_WITH_TIMEOUT(playedSoFar(*capture.value()).firstAbove(loud), 20000);
        QTest::qWait(800);
        QCoro::waitFor(m_service->pause());
        QVERIFY(m_service->status().paused);
        const qsizetype pausedAt = playedSoFar(*capture.value()).samples.size();
        QTest::qWait(700);
        const Recording whilePaused = playedSoFar(*capture.value());
        // A little may still drain right after the pause; then nothing.
        const qsizetype settled = pausedAt + whilePaused.sampleRate / 5;
        QVERIFY(!whilePaused.firstAbove(loud, settled) ||
                *whilePaused.firstAbove(loud, settled) >= whilePaused.samples.size());

        const qsizetype resumedAt = whilePaused.samples.size();
        QCoro::waitFor(m_service->resume());
        QCOMPARE(m_service->status(), TtsStatus::idle());
        const Recording heard = playedSoFar(*capture.value());
        const auto again = heard.firstAbove(loud, resumedAt);
        QVERIFY2(again, "nothing was heard after resuming");
        QVERIFY(double(*heard.lastAbove(loud) - *again) / heard.sampleRate > 2.0);
    }
};

QTEST_GUILESS_MAIN(TtsSoundTest)
#include "tts_sound_test.moc"
