#include "sound_capture.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr int rate = 16000;
constexpr int blockSamples = rate / 100; // 10 ms blocks keep the time stamps close
} // namespace

SoundClock::time_point Recording::timeOf(qsizetype index) const {
    return start + std::chrono::duration_cast<SoundClock::duration>(
                       std::chrono::duration<double>(double(index) / sampleRate));
}

qsizetype Recording::indexAt(SoundClock::time_point time) const {
    const double after = std::chrono::duration<double>(time - start).count();
    return std::clamp<qsizetype>(qsizetype(after * sampleRate), 0, samples.size());
}

double Recording::rms(qsizetype from, qsizetype to) const {
    if (to < 0 || to > samples.size())
        to = samples.size();
    if (from >= to)
        return 0.0;
    double sum = 0.0;
    for (qsizetype i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

std::optional<qsizetype> Recording::firstAbove(float level, qsizetype from) const {
    for (qsizetype i = std::max<qsizetype>(from, 0); i < samples.size(); ++i) {
        if (std::abs(samples[i]) > level)
            return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> Recording::lastAbove(float level) const {
    for (qsizetype i = samples.size() - 1; i >= 0; --i) {
        if (std::abs(samples[i]) > level)
            return i;
    }
    return std::nullopt;
}

std::optional<double> Recording::pitch(qsizetype from, qsizetype to) const {
    if (to < 0 || to > samples.size())
        to = samples.size();
    const int frame = sampleRate / 25;                                // 40 ms
    const int shortest = sampleRate / 500, longest = sampleRate / 50; // 500 Hz down to 50 Hz
    std::vector<double> pitches;
    for (qsizetype at = std::max<qsizetype>(from, 0); at + frame + longest <= to; at += frame / 2) {
        const float* x = samples.constData() + at;
        double energy = 0.0;
        for (int i = 0; i < frame; ++i)
            energy += double(x[i]) * x[i];
        if (std::sqrt(energy / frame) < 0.02)
            continue; // not voiced
        double best = 0.0;
        int bestLag = 0;
        for (int lag = shortest; lag <= longest; ++lag) {
            double sum = 0.0, shifted = 0.0;
            for (int i = 0; i < frame; ++i) {
                sum += double(x[i]) * x[i + lag];
                shifted += double(x[i + lag]) * x[i + lag];
            }
            const double correlation = sum / std::sqrt(energy * shifted + 1e-12);
            if (correlation > best) {
                best = correlation;
                bestLag = lag;
            }
        }
        if (best > 0.6)
            pitches.push_back(double(sampleRate) / bestLag);
    }
    if (pitches.empty())
        return std::nullopt;
    const auto quartile = pitches.begin() + pitches.size() * 3 / 4;
    std::nth_element(pitches.begin(), quartile, pitches.end());
    return *quartile;
}

std::unique_ptr<SoundCapture> SoundCapture::start(const QString& source, QString* error) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, 1};
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    attributes.fragsize = blockSamples * sizeof(float);
    attributes.tlength = attributes.prebuf = attributes.minreq = uint32_t(-1);
    int code = 0;
    pa_simple* stream =
        pa_simple_new(nullptr, "course-tests", PA_STREAM_RECORD, source.toUtf8().constData(),
                      "capture", &spec, nullptr, &attributes, &code);
    if (!stream) {
        if (error)
            *error = QStringLiteral("cannot record %1: %2").arg(source, pa_strerror(code));
        return nullptr;
    }
    std::unique_ptr<SoundCapture> capture(new SoundCapture);
    capture->m_recording.sampleRate = rate;
    capture->m_recording.start = SoundClock::time_point::max();
    capture->m_thread = std::thread([raw = capture.get(), stream] { raw->run(stream); });
    return capture;
}

void SoundCapture::run(void* opaque) {
    auto* stream = static_cast<pa_simple*>(opaque);
    float block[blockSamples];
    while (!m_stopping) {
        int code = 0;
        if (pa_simple_read(stream, block, sizeof block, &code) < 0)
            break;
        const auto arrived = SoundClock::now();
        std::lock_guard lock(m_mutex);
        m_recording.samples.append(QList<float>(block, block + blockSamples));
        // A block only ever arrives late, never early: the earliest start the arrivals allow
        // is the best estimate of when the first sample played.
        const auto start =
            arrived - std::chrono::duration_cast<SoundClock::duration>(
                          std::chrono::duration<double>(double(m_recording.samples.size()) / rate));
        m_recording.start = std::min(m_recording.start, start);
    }
    pa_simple_free(stream);
}

SoundCapture::~SoundCapture() {
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
}

Recording SoundCapture::recording() const {
    std::lock_guard lock(m_mutex);
    return m_recording;
}
