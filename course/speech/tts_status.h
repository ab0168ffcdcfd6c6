#pragma once

#include "app_export.h"

#include <QMetaType>
#include <QString>

#include <optional>

// The one reading as the screens see it: whose it is, how far it got, and any message.
struct APP_EXPORT TtsStatus {
    std::optional<QString> owner; // the lesson id; absent when nothing is read
    int index = 0;                // chunks finished
    int total = 0;
    bool paused = false;
    std::optional<QString> message; // why a reading did not start or was broken off

    static TtsStatus idle() { return {}; }
    static TtsStatus withMessage(QString text) { return {{}, 0, 0, false, std::move(text)}; }
    bool operator==(const TtsStatus&) const = default;
};

Q_DECLARE_METATYPE(TtsStatus)
