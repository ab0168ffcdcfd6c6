#pragma once

#include "app_export.h"
#include "platform/speech_engine.h"

#include <QString>

#include <optional>

// A Chinese voice the engine offers.
struct APP_EXPORT TtsVoice {
    QString name;
    QString locale;
    std::optional<QString> gender; // "female", "male", or absent when it cannot be told

    bool operator==(const TtsVoice&) const = default;
};

// "zh" when a lower-case locale or language names Chinese (zh-cn, cmn-hans-cn, "chinese").
APP_EXPORT std::optional<QString> langKeyOf(const QString& text);

// The engine's own gender for the voice when it gives one, else what the name suggests;
// female markers win over male ones, since "female" holds "male".
APP_EXPORT std::optional<QString> genderOfVoice(const EngineVoice& voice, const QString& name);

// The Chinese voices of an engine's list, female first, then male, then the rest, each
// group in the engine's order.
APP_EXPORT QList<TtsVoice> chineseVoicesOf(const QList<EngineVoice>& listed);
