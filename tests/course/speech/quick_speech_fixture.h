#pragma once

#include "quick_scene.h"
#include "speech_fixture.h"

// A screen of the speech subsystem in a window, over the process-wide speech service built
// on a scripted engine and a real preferences file.
struct QuickSpeechFixture : QuickScene {
    SpeechFixture speech;

    explicit QuickSpeechFixture(TtsTimeouts limits = {50ms, 50ms, 50ms, 5000ms}) {
        TtsService::setInstance(std::make_unique<TtsService>(speech.engine, speech.prefs, limits));
        Platform::setPreferences(speech.prefs);
    }
    ~QuickSpeechFixture() { TtsService::setInstance(nullptr); }

    TtsService& service() { return TtsService::instance(); }
};
