#pragma once

#include "base/json.h"
#include "problem.h"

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

// 1-based line and column of a UTF-16 index.
std::pair<int, int> lineAndColumn(const QString& text, qsizetype index);
