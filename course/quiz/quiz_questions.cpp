#include "quiz/quiz_questions.h"

#include "data/reader.h"

#include <cmath>

namespace {

QString trimmedString(const Json& value) {
    return value.is_string() ? trimText(fromStd(value.get<std::string>())) : QString();
}

// A number that names a whole position (2 or 2.0); anything else names none.
int optionIndex(const Json& value) {
    if (value.is_number_integer()) {
        const auto index = value.get<std::int64_t>();
        return index >= 0 && index <= INT32_MAX ? int(index) : -1;
    }
    if (value.is_number_float()) {
        const double index = value.get<double>();
        return index >= 0 && index <= INT32_MAX && std::floor(index) == index ? int(index) : -1;
    }
    return -1;
}

} // namespace

QList<QuizQuestion> quizQuestionsFrom(const Json& entries) {
    QList<QuizQuestion> questions;
    if (!entries.is_array())
        return questions;
    for (const Json& entry : entries) {
        if (!entry.is_object())
            continue;
        QuizQuestion question;
        question.question = trimmedString(member(entry, "q"));
        if (const Json& options = member(entry, "opts"); options.is_array()) {
            for (const Json& option : options)
                question.options.append(option.is_string()
                                            ? trimmedString(option)
                                            : (option.is_number() ? jsonText(option) : QString()));
        }
        if (question.question.isEmpty() && question.options.isEmpty())
            continue;
        question.answer = optionIndex(member(entry, "a"));
        if (!question.markable())
            question.answer = -1;
        question.explanation = trimmedString(member(entry, "e"));
        questions.append(question);
    }
    return questions;
}

QList<QuizQuestion> quizQuestions(const QString& lessonId) {
    const auto& table = TtsExtras::quizTable();
    if (!table || !table->is_object())
        return {};
    const auto found = table->find(toStd(lessonId));
    return found == table->end() ? QList<QuizQuestion>() : quizQuestionsFrom(*found);
}
