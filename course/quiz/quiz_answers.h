#pragma once

#include "app_export.h"
#include "base/result.h"
#include "platform/preferences.h"
#include "quiz/quiz_questions.h"

#include <QObject>

// The options chosen in each lesson's quiz, kept in the preferences store under
// quiz_answers_<lesson id> as a list with one entry per question: the chosen option's index
// in decimal, or "" while the question is open. Screens that show progress listen to the
// one instance, which tells when a lesson's answers were written.
class APP_EXPORT QuizAnswers : public QObject {
    Q_OBJECT

public:
    static QuizAnswers& instance();

    static QString keyFor(const QString& lessonId);

    // One entry per question, -1 for an open one. A stored value of another type reads as no
    // answers; an entry that names no option of its question reads as open.
    static QList<int> read(const PreferencesStore& store, const QString& lessonId,
                           const QList<QuizQuestion>& questions);
    // Removes the key once every question is open again.
    Result<void> write(PreferencesStore& store, const QString& lessonId, const QList<int>& chosen);

    // True when the quiz has a question with a known right option and every such question
    // was answered right; questions without one do not count.
    static bool allRight(const QList<QuizQuestion>& questions, const QList<int>& chosen);
    static bool allRight(const PreferencesStore& store, const QString& lessonId);

signals:
    void changed(const QString& lessonId);

private:
    using QObject::QObject;
};
