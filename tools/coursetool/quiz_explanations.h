#pragma once

#include "base/json.h"
#include "problem.h"

#include <QHash>
#include <QList>

struct Lesson;

// A quiz question's explanation `e` is shown once the child has answered: a warning for a
// question without one, and for one longer than `kMaxExplanation` characters (counted as
// sentence lengths are). `questionLines` gives, per lesson id, the line of each question in
// `file`; a question whose line is not known is reported without one.
Problems quizExplanationProblems(const QList<Lesson>& lessons, const Json& quizTable,
                                 const QString& file,
                                 const QHash<QString, QList<int>>& questionLines);

inline constexpr int kMaxExplanation = 80;
