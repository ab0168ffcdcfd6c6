#pragma once

#include "app_export.h"
#include "data/pending_course.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The lessons that have a note, in note order, loaded once when the course is there.
class APP_EXPORT NotesListViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PendingCourse* course READ course WRITE setCourse NOTIFY courseChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    explicit NotesListViewModel(QObject* parent = nullptr);

    PendingCourse* course() const { return m_course; }
    void setCourse(PendingCourse* course);
    // Each row: title, name, and the lesson to open.
    QVariantList rows() const { return m_rows; }

signals:
    void courseChanged();
    void rowsChanged();

private:
    void load();

    QPointer<PendingCourse> m_course;
    QVariantList m_rows;
    bool m_started = false;
};
