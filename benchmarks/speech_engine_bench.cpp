// Latency of the speech-dispatcher engine as a listener hears it, measured in a private
// PulseAudio null sink: from speak() to the first audible sample on a prepared engine and on
// a fresh one (including the preparation a first reading does), and from pause() to silence.
// Median of 5 each.

#include "await_task.h"
#include "platform/speechd/speechd_engine.h"
#include "sound_rig.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QString sentence = u"很久很久以前，黄河边上住着一个部落。大禹带领大家治理洪水。"_qs;
constexpr float loud = SoundRig::soundLevel;

double seconds(SoundClock::duration span) {
    return std::chrono::duration<double>(span).count();
}

// Waits until the capture has what played up to `time`.
Recording recordingUntil(const SoundCapture& capture, SoundClock::time_point time) {
    for (;;) {
        Recording recording = capture.recording();
        if (!recording.samples.isEmpty() && recording.timeOf(recording.samples.size()) > time)
            return recording;
        QTest::qWait(10);
    }
}

// Waits for the first sound after `from`, up to ten seconds.
std::optional<SoundClock::time_point> firstSoundAfter(const SoundCapture& capture,
                                                      SoundClock::time_point from) {
    const auto deadline = from + 10s;
    while (SoundClock::now() < deadline) {
        const Recording recording = capture.recording();
        if (!recording.samples.isEmpty()) {
            if (const auto first = recording.firstAbove(loud, recording.indexAt(from)))
                return recording.timeOf(*first);
        }
        QTest::qWait(5);
    }
    return std::nullopt;
}

bool prepare(SpeechEngine& engine) {
    // What the speech service asks of the engine before its first reading.
    return awaitTask(engine.setSpeakReturnsAtOnce()) && awaitTask(engine.setRate(0.38)) &&
           awaitTask(engine.setVolume(1.0)) && awaitTask(engine.setPitch(1.0)) &&
           awaitTask(engine.languages()) && awaitTask(engine.setLanguage(u"cmn"_qs)) &&
           awaitTask(engine.voices());
}

void quiet(SpeechEngine& engine, const SoundCapture& capture) {
    awaitTask(engine.stop());
    const auto stopped = SoundClock::now();
    recordingUntil(capture, stopped + 500ms);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* what, const std::vector<double>& runs, double target) {
    std::printf("%-46s median %6.3f s (", what, median(runs));
    for (double run : runs)
        std::printf(" %.3f", run);
    std::printf(" )  target <= %.2f s\n", target);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto rig = SoundRig::start();
    if (!rig) {
        std::fprintf(stderr, "no sound rig: %s\n", qPrintable(rig.error()));
        return 1;
    }
    auto captured = rig.value()->capture();
    if (!captured) {
        std::fprintf(stderr, "%s\n", qPrintable(captured.error()));
        return 1;
    }
    const SoundCapture& capture = *captured.value();

    std::vector<double> fresh, prepared, paused;
    for (int run = 0; run < 5; ++run) {
        const auto start = SoundClock::now();
        SpeechdEngine engine;
        if (!prepare(engine) || !awaitTask(engine.speak(sentence)))
            return 1;
        const auto heard = firstSoundAfter(capture, start);
        if (!heard)
            return 1;
        fresh.push_back(seconds(*heard - start));
        quiet(engine, capture);
    }

    SpeechdEngine engine;
    if (!prepare(engine))
        return 1;
    QSignalSpy progress(&engine, &SpeechEngine::progress);
    for (int run = 0; run < 5; ++run) {
        const auto asked = SoundClock::now();
        if (!awaitTask(engine.speak(sentence)))
            return 1;
        const auto heard = firstSoundAfter(capture, asked);
        if (!heard)
            return 1;
        prepared.push_back(seconds(*heard - asked));

        progress.clear();
        // Mid-sentence: a few words in.
        if (!progress.wait(20000) ||
            (progress.count() < 4 &&
             !QTest::qWaitFor([&] { return progress.count() >= 4; }, 20000)))
            return 1;
        const auto pausedAt = SoundClock::now();
        awaitTask(engine.pause());
        const Recording recording = recordingUntil(capture, pausedAt + 1s);
        const auto last = recording.lastAbove(loud);
        paused.push_back(last ? std::max(0.0, seconds(recording.timeOf(*last) - pausedAt)) : 0.0);
        quiet(engine, capture);
    }

    report("speak() to sound, fresh engine and preparation", fresh, 2.0);
    report("speak() to sound, prepared engine", prepared, 0.5);
    report("pause() to silence", paused, 0.15);
    return 0;
}
