#pragma once

#include "app_export.h"
#include "base/result.h"

#include <QList>
#include <QString>

#include <optional>

// One lesson of the recording manifest (assets/data/audio_manifest.json).
struct APP_EXPORT AudioEntry {
    QString lessonId;
    QString file; // a file name inside the recordings folder
    qint64 bytes = 0;
    std::optional<QString> title;
    std::optional<QString> url;
};

// The manifest's entries; a malformed document or entry fails the whole read.
APP_EXPORT Result<QList<AudioEntry>> parseAudioManifest(const QString& text);
