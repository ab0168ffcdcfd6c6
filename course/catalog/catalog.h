#pragma once

#include "app_export.h"
#include "data/course.h"
#include "data/pending_course.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// The header colour of an era: its `color` without "#" read as a hexadecimal number whose
// low 24 bits are red, green and blue; the primary colour when there is no such number.
APP_EXPORT QColor eraColor(const std::optional<QString>& color);

// The search text as it is matched: trimmed and in lower case.
APP_EXPORT QString normalizedQuery(const QString& text);
// Whether the lesson's titles and names, joined without separators, contain the query.
APP_EXPORT bool lessonMatches(const Lesson& lesson, const QString& normalizedQuery);

// The catalogue: eras as foldable headers with their lessons, or the lessons matching the
// search. All eras start folded once the course data has arrived.
class APP_EXPORT CatalogModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PendingCourse* course READ course WRITE setCourse NOTIFY courseChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool indexed READ isIndexed NOTIFY rowsRebuilt)
    Q_PROPERTY(bool allFolded READ allFolded NOTIFY rowsRebuilt)
    Q_PROPERTY(bool searching READ searching NOTIFY rowsRebuilt)
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY rowsRebuilt)
    Q_PROPERTY(BodyState bodyState READ bodyState NOTIFY rowsRebuilt)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "era" or "lesson"
        EraIdRole,
        EraNameRole,
        EraColorRole,
        LessonCountRole,
        FoldedRole,
        TitleRole,
        NameRole,
        MinutesRole,  // "12′", or empty
        QuizDoneRole, // every quiz question of the lesson answered right
    };
    Q_ENUM(Role)

    // What the body shows. Loading and a failed load win over the search: typing into the
    // field then changes nothing on screen.
    enum BodyState { Loading, Failed, NoMatch, List };
    Q_ENUM(BodyState)

    explicit CatalogModel(QObject* parent = nullptr);

    PendingCourse* course() const { return m_course; }
    void setCourse(PendingCourse* course);
    QString query() const { return m_query; }
    void setQuery(const QString& query);

    bool isIndexed() const { return m_indexed != nullptr; }
    bool allFolded() const;
    bool searching() const { return !normalizedQuery(m_query).isEmpty(); }
    bool noMatch() const { return isIndexed() && searching() && m_shown.isEmpty(); }
    BodyState bodyState() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void toggleEra(const QString& eraId);
    Q_INVOKABLE void toggleAll();
    // The lesson of a lesson row, for opening it; invalid for a header row.
    Q_INVOKABLE QVariant lessonAt(int row) const;

signals:
    void courseChanged();
    void queryChanged();
    void rowsRebuilt();

private:
    struct Row {
        const Era* era = nullptr;
        const Lesson* lesson = nullptr;
    };

    void onCourseSettled();
    void indexCourse();
    QList<Row> foldedRows() const;
    QList<Row> searchRows() const;
    void showFoldedRows();
    void reset(QList<Row> rows);
    void onQuizAnswered(const QString& lessonId);

    QPointer<PendingCourse> m_course;
    QString m_query;
    std::shared_ptr<const Eras> m_indexed;
    QList<const Lesson*> m_allLessons;
    QSet<QString> m_folded;
    QList<Row> m_shown;
};
