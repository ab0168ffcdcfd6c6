#pragma once

#include "app_export.h"
#include "base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

// One question of a lesson's quiz as the screens show it. The right option is only known
// when the table's `a` is the index of one of the options.
struct APP_EXPORT QuizQuestion {
    QString question;
    QStringList options;
    int answer = -1;
    QString explanation;

    bool markable() const { return answer >= 0 && answer < options.size(); }
    bool operator==(const QuizQuestion&) const = default;
};

// The questions of a quiz table entry, in order: each object element with a question or at
// least one option. Option positions are kept as written, so `a` keeps pointing at its option.
APP_EXPORT QList<QuizQuestion> quizQuestionsFrom(const Json& entries);
// The lesson's questions from the shipped quiz table; none when it has no quiz.
APP_EXPORT QList<QuizQuestion> quizQuestions(const QString& lessonId);
