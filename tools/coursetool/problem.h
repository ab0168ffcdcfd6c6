#pragma once

#include <QList>
#include <QString>

// One finding of `coursetool check`, with where it was found.
struct Problem {
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    QString file;     // relative to the assets folder
    int line = 0;     // 1-based; 0 when not known
    int column = 0;   // 1-based; 0 when not known
    QString lessonId; // empty when the problem is not about one lesson
    QString message;

    // "error: reader/quiz.js:12:5: lesson kongzi: …"
    QString toText() const {
        QString where = file;
        if (line > 0)
            where += QStringLiteral(":%1").arg(line);
        if (column > 0)
            where += QStringLiteral(":%1").arg(column);
        const QString lesson =
            lessonId.isEmpty() ? QString() : QStringLiteral("lesson %1: ").arg(lessonId);
        return QStringLiteral("%1: %2: %3%4")
            .arg(severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning"),
                 where, lesson, message);
    }
};

using Problems = QList<Problem>;
