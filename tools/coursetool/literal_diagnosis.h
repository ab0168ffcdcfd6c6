#pragma once

#include "base/json.h"
#include "problem.h"

#include <QHash>
#include <QList>

#include <optional>

// Reads the object literal of one declaration the way the application does and, when it
// does not decode, says the likely cause: a single-quoted string, an ASCII comma or bracket
// followed by a Latin word and an ASCII colon inside a string, or the decoder's complaint.
struct LiteralCheck {
    std::optional<Json> object;
    Problems problems;
};

struct LiteralSite {
    QString file;     // for the report
    QString name;     // the declared name, for the report
    int entryDepth;   // depth of the keys that name the entries: 1 for lesson tables
    bool lessonKeyed; // whether those keys are lesson ids
};

// The literal that the declaration ending at `start` assigns.
LiteralCheck checkLiteral(const QString& text, qsizetype start, const LiteralSite& site);

// The line of each object one level inside each entry of the literal that the declaration
// ending at `start` assigns, by entry key: for the quiz, lesson id → the lines of its
// questions, in order. Empty when the literal does not end.
QHash<QString, QList<int>> entryObjectLines(const QString& text, qsizetype start, int entryDepth);

// 1-based line and column of a UTF-16 index.
std::pair<int, int> lineAndColumn(const QString& text, qsizetype index);
