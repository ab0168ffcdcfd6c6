#include "quiz/quiz_answers.h"

QuizAnswers& QuizAnswers::instance() {
    static QuizAnswers* answers = new QuizAnswers;
    return *answers;
}

QString QuizAnswers::keyFor(const QString& lessonId) {
    return u"quiz_answers_"_qs + lessonId;
}

QList<int> QuizAnswers::read(const PreferencesStore& store, const QString& lessonId,
                             const QList<QuizQuestion>& questions) {
    QList<int> chosen(questions.size(), -1);
    const auto stored = store.get<QStringList>(keyFor(lessonId));
    if (!stored || !stored.value())
        return chosen;
    const QStringList& entries = *stored.value();
    for (qsizetype i = 0; i < std::min(entries.size(), questions.size()); ++i) {
        bool isNumber = false;
        const int option = entries.at(i).toInt(&isNumber);
        if (isNumber && option >= 0 && option < questions.at(i).options.size())
            chosen[i] = option;
    }
    return chosen;
}

Result<void> QuizAnswers::write(PreferencesStore& store, const QString& lessonId,
                                const QList<int>& chosen) {
    QStringList entries;
    bool anyAnswered = false;
    for (int option : chosen) {
        entries.append(option >= 0 ? QString::number(option) : QString());
        anyAnswered = anyAnswered || option >= 0;
    }
    const QString key = keyFor(lessonId);
    auto written = anyAnswered ? store.set(key, entries) : store.remove(key);
    if (written)
        emit changed(lessonId);
    return written;
}

bool QuizAnswers::allRight(const QList<QuizQuestion>& questions, const QList<int>& chosen) {
    bool anyMarkable = false;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        if (!questions.at(i).markable())
            continue;
        anyMarkable = true;
        if (i >= chosen.size() || chosen.at(i) != questions.at(i).answer)
            return false;
    }
    return anyMarkable;
}

bool QuizAnswers::allRight(const PreferencesStore& store, const QString& lessonId) {
    // Without a stored value the quiz cannot be right; this skips reading the quiz table.
    if (!store.value(keyFor(lessonId)))
        return false;
    const QList<QuizQuestion> questions = quizQuestions(lessonId);
    return allRight(questions, read(store, lessonId, questions));
}
