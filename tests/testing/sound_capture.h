#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using SoundClock = std::chrono::steady_clock;

// What a sink played, as mono samples from -1 to 1, with the clock time of its first sample,
// so that the moment a sound started can be set against the moment it was asked for.
struct Recording {
    int sampleRate = 16000;
    QList<float> samples;
    SoundClock::time_point start;

    double seconds() const { return double(samples.size()) / sampleRate; }
    SoundClock::time_point timeOf(qsizetype index) const;
    qsizetype indexAt(SoundClock::time_point time) const;

    // Root mean square over [from, to) (whole recording by default).
    double rms(qsizetype from = 0, qsizetype to = -1) const;
    // The first and last samples louder than `level`, from `from` on.
    std::optional<qsizetype> firstAbove(float level, qsizetype from = 0) const;
    std::optional<qsizetype> lastAbove(float level) const;
    // The upper quartile of the fundamental frequency, in hertz, over the voiced stretches
    // of [from, to). Steadier than the median for Mandarin, whose low tones sit at the very
    // bottom of a voice's range.
    std::optional<double> pitch(qsizetype from = 0, qsizetype to = -1) const;
};

// Records a PulseAudio source (a null sink's monitor) on a thread of its own, so that each
// block is time-stamped as it arrives, whatever the test's thread is doing.
class SoundCapture {
public:
    ~SoundCapture();

    // Records from `source` of the server in PULSE_SERVER.
    static std::unique_ptr<SoundCapture> start(const QString& source, QString* error);

    // A copy of everything captured so far.
    Recording recording() const;

private:
    SoundCapture() = default;
    void run(void* stream);

    mutable std::mutex m_mutex;
    Recording m_recording;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
