#pragma once

#include "app_export.h"

#include <QString>
#include <QStringList>

// Cutting a speech text into the chunks a speech engine is given one at a time.
namespace tts {

// The longest chunk, in UTF-16 units, unless a single sentence is longer by itself.
inline constexpr qsizetype maxChunkLength = 160;

// Tidies the lines for speaking: bold markers, table bars and box-drawing rules go.
APP_EXPORT QString buildSpeechText(const QString& text);
// One chunk per line; a long line cut at sentence ends into chunks of up to 160 units.
APP_EXPORT QStringList splitForSpeech(const QString& text);
APP_EXPORT QStringList planChunks(const QString& text);

} // namespace tts
