#pragma once

#include "app_export.h"
#include "data/pending_course.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The learning-progress page: per era, how many of its lessons with a quiz have every
// question answered right, followed by those lessons. Follows the stored answers.
class APP_EXPORT QuizProgressModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PendingCourse* course READ course WRITE setCourse NOTIFY courseChanged)
    Q_PROPERTY(int doneCount READ doneCount NOTIFY rowsRebuilt)
    Q_PROPERTY(int quizCount READ quizCount NOTIFY rowsRebuilt)
    Q_PROPERTY(bool ready READ ready NOTIFY rowsRebuilt)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "era" or "lesson"
        TextRole,                    // era name, or lesson title
        DetailRole,                  // "3 / 8 课全对", or the lesson's name
    };

    explicit QuizProgressModel(QObject* parent = nullptr);

    PendingCourse* course() const { return m_course; }
    void setCourse(PendingCourse* course);
    int doneCount() const { return m_doneCount; }
    int quizCount() const { return m_quizCount; }
    bool ready() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The lesson of a lesson row, for opening it; invalid for an era row.
    Q_INVOKABLE QVariant lessonAt(int row) const;

signals:
    void courseChanged();
    void rowsRebuilt();

private:
    struct Row {
        const Era* era = nullptr;
        const Lesson* lesson = nullptr;
        int done = 0;
        int total = 0;
    };
    void rebuild();

    QPointer<PendingCourse> m_course;
    QList<Row> m_rows;
    int m_doneCount = 0;
    int m_quizCount = 0;
};
