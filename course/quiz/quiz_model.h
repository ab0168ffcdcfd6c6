#pragma once

#include "app_export.h"
#include "quiz/quiz_questions.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The quiz block of a lesson: its questions, the option chosen in each, and what each option
// shows once its question is answered. A choice is marked at once, locks its question and is
// kept in the preferences store, so the lesson shows it again when reopened.
class APP_EXPORT QuizModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lessonId READ lessonId WRITE setLessonId NOTIFY lessonIdChanged)
    Q_PROPERTY(int answeredCount READ answeredCount NOTIFY answersChanged)
    Q_PROPERTY(bool allRight READ allRight NOTIFY answersChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY answersChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    enum Role {
        NumberRole = Qt::UserRole + 1, // "第1题"
        QuestionRole,
        OptionsRole, // [{text, state, mark, stateText}]
        VerdictRole, // "回答正确", "回答错误，正确答案是：…", "已作答"; empty while open
        VerdictMarkRole, // "✓", "✗", or empty (open, or no right option known)
        ExplanationRole, // shown once answered
    };

    explicit QuizModel(QObject* parent = nullptr);

    QString lessonId() const { return m_lessonId; }
    void setLessonId(const QString& lessonId);

    int answeredCount() const;
    bool allRight() const;
    QString summary() const;
    // Why the last choice could not be kept on this machine; empty when it was.
    QString message() const { return m_message; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Chooses an option of an open question; an answered question stays as it is.
    Q_INVOKABLE void choose(int question, int option);
    // Opens every question again.
    Q_INVOKABLE void retry();

    static QString numberText(int question);
    QVariantList optionsOf(int question) const;
    QString verdictOf(int question) const;

signals:
    void lessonIdChanged();
    void answersChanged();
    void messageChanged();

private:
    void store();

    QString m_lessonId;
    QList<QuizQuestion> m_questions;
    QList<int> m_chosen;
    QString m_message;
};
