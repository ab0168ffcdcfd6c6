#pragma once

#include "app_export.h"
#include "platform/speech_engine.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A synthesis voice as speech-dispatcher lists it; `name` is what selects it.
struct SpeechdVoice {
    QString name;
    QString language;
    QString variant;
};

// The voices of a reply to LIST SYNTHESIS_VOICES ("249-name\tlanguage\tvariant" lines).
APP_EXPORT QList<SpeechdVoice> parseVoiceList(QByteArrayView reply);

// The languages of the voices, each once, in the order the voices give them.
APP_EXPORT QStringList languagesOf(const QList<SpeechdVoice>& voices);

// An espeak-ng voice variant's name (as speech-dispatcher shows it) → "female" or "male".
using VariantGenders = QHash<QString, QString>;

struct EspeakVariant {
    QString name;
    QString gender; // "female", "male" or empty
};

// The name and gender lines of an espeak-ng variant file.
APP_EXPORT EspeakVariant readEspeakVariant(QByteArrayView file);

// The genders of the variants in espeak-ng's data folder, or none when it is not found.
APP_EXPORT VariantGenders installedVariantGenders();
APP_EXPORT VariantGenders variantGendersIn(const QString& dataFolder);

APP_EXPORT EngineVoice engineVoiceOf(const SpeechdVoice& voice, const VariantGenders& genders);
