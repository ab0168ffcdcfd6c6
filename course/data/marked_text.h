#pragma once

#include "app_export.h"

#include <QList>
#include <QString>

// The course's marked-up text: <b>…</b> pairs (lower case only) make bold runs, every other
// tag is removed. The page shows the pieces one after another; the speech text reads the same
// characters, so both sides need to know where each character lands.

// One run of marked-up text with its weight.
struct APP_EXPORT TextPiece {
    QString text;
    bool bold = false;
    bool operator==(const TextPiece&) const = default;
};

// Splits text on <b>…</b> pairs into plain and bold pieces; every other tag is removed.
APP_EXPORT QList<TextPiece> markupPieces(const QString& text, bool baseBold = false);

// For each character of the marked-up text, its index in the shown text (the pieces' texts
// one after another), or -1 for a character of a removed tag.
APP_EXPORT QList<qsizetype> shownPositions(const QString& text);
