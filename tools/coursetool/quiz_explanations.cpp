#include "quiz_explanations.h"

#include "body_sentences.h"
#include "data/course.h"

namespace {

QString excerpt(const QString& text) {
    constexpr int kShown = 16;
    return text.size() <= kShown ? text : text.left(kShown) + u'…';
}

} // namespace

Problems quizExplanationProblems(const QList<Lesson>& lessons, const Json& quizTable,
                                 const QString& file,
                                 const QHash<QString, QList<int>>& questionLines) {
    Problems problems;
    for (const Lesson& lesson : lessons) {
        const Json& quiz = member(quizTable, lesson.id.toUtf8().constData());
        if (!quiz.is_array())
            continue;
        const QList<int> lines = questionLines.value(lesson.id);
        int number = 0;
        for (const Json& question : quiz) {
            if (!question.is_object())
                continue;
            const int line = lines.value(number++);
            const auto warn = [&](const QString& message) {
                problems.append({Problem::Severity::Warning, file, line, 0, lesson.id,
                                 QStringLiteral("question %1: ").arg(number) + message});
            };
            const Json& explanation = member(question, "e");
            const QString text = explanation.is_string() ? jsonText(explanation) : QString();
            if (text.trimmed().isEmpty()) {
                warn(u"no explanation (e) to show after the answer: "_qs +
                     excerpt(jsonText(member(question, "q"))));
                continue;
            }
            const int length = sentenceLength(text);
            if (length > kMaxExplanation)
                warn(QStringLiteral("an explanation (e) of %1 characters (limit %2): %3")
                         .arg(length)
                         .arg(kMaxExplanation)
                         .arg(excerpt(text)));
        }
    }
    return problems;
}
