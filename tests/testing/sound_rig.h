#pragma once

#include "base/result.h"
#include "sound_capture.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A private sound server with a null sink, and a speech-dispatcher that plays into it, both
// in a runtime folder of their own, so a test hears what the real engine says without a
// sound card or a desktop session. While the rig lives, this process talks to them: the
// speech engine through SPEECHD_ADDRESS (so start the rig before making the engine),
// captures through PULSE_SERVER.
class SoundRig {
public:
    // Fails with the reason when PulseAudio or speech-dispatcher cannot start here.
    static Result<std::shared_ptr<SoundRig>> start();
    ~SoundRig();

    // Records what the null sink plays from now on.
    Result<std::shared_ptr<SoundCapture>> capture() const;

    // Stops speech-dispatcher, as if it crashed, and starts it again.
    Result<void> stopSpeechDispatcher();
    Result<void> startSpeechDispatcher();

    // A sample louder than this is sound; the null sink's silence is exactly zero, and
    // espeak-ng's speech is far above it.
    static constexpr float soundLevel = 0.01f;

private:
    SoundRig() = default;
    Result<void> startPulseAudio();
    QProcessEnvironment serverEnvironment() const;
    QString path(const QString& name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_pulse;
    std::unique_ptr<QProcess> m_speechd;
    QByteArray m_savedSpeechdAddress, m_savedPulseServer;
};

// A test that cannot hear the real engine skips, except where COURSE_REQUIRE_SOUND=1 says
// that the rig must run (CI): there a skip would hide that the engine was never exercised.
inline bool soundRequired() {
    return qEnvironmentVariable("COURSE_REQUIRE_SOUND") == QStringLiteral("1");
}
#define SKIP_WITHOUT_SOUND(reason)                                                                 \
    do {                                                                                           \
        const QString why_ = (reason);                                                             \
        if (soundRequired())                                                                       \
            QFAIL(qPrintable(why_ + QStringLiteral(" (COURSE_REQUIRE_SOUND=1)")));                 \
        QSKIP(qPrintable(why_));                                                                   \
    } while (false)
