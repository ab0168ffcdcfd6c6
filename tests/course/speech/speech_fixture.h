#pragma once

#include "platform/preferences.h"
#include "scripted_speech_engine.h"
#include "speech/tts_service.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <memory>

using namespace std::chrono_literals;

// A service on a scripted engine and a real preferences file, with short time limits.
struct SpeechFixture {
    QTemporaryDir dir;
    std::shared_ptr<ScriptedSpeechEngine> engine = std::make_shared<ScriptedSpeechEngine>();
    std::shared_ptr<JsonFilePreferences> prefs =
        std::make_shared<JsonFilePreferences>(dir.filePath(u"preferences.json"_qs));
    std::unique_ptr<TtsService> service;

    static constexpr TtsTimeouts shortLimits{50ms, 50ms, 50ms, 300ms};

    SpeechFixture() { rebuild(); }
    void rebuild(TtsTimeouts limits = shortLimits) {
        service = std::make_unique<TtsService>(engine, prefs, limits);
    }

    template <typename T> std::optional<T> stored(const QString& key) const {
        JsonFilePreferences reopened(prefs->filePath());
        return reopened.get<T>(key).value();
    }
};
