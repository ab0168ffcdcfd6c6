#include "notes/notes_list.h"

#include "data/lesson_handle.h"
#include "notes/notes_service.h"

#include <QCoro/QCoroTask>
#include <QHash>

NotesListViewModel::NotesListViewModel(QObject* parent)
    : QObject(parent) {}

void NotesListViewModel::setCourse(PendingCourse* course) {
    if (course == m_course)
        return;
    m_course = course;
    emit courseChanged();
    if (!m_course)
        return;
    if (m_course->status() == PendingCourse::Status::Loading)
        connect(m_course, &PendingCourse::settled, this, &NotesListViewModel::load,
                Qt::SingleShotConnection);
    else
        load();
}

namespace {
QCoro::Task<> fill(QPointer<NotesListViewModel> screen, QPointer<PendingCourse> course,
                   QVariantList* rows, std::function<void()> changed) {
    const QStringList ids = co_await NotesService::instance().writtenIds();
    if (!screen || !course)
        co_return;
    QHash<QString, const Lesson*> lessons; // a later lesson with the same id wins
    for (const Era& era : course->eras()) {
        for (const Lesson& lesson : era.lessons)
            lessons.insert(lesson.id, &lesson);
    }
    for (const QString& id : ids) {
        if (const Lesson* lesson = lessons.value(id)) {
            rows->append(QVariantMap{
                {u"title"_qs, lesson->zhTitle()},
                {u"name"_qs, lesson->zhName()},
                {u"lesson"_qs, QVariant::fromValue(LessonHandle(course->sharedEras(), lesson))}});
        }
    }
    changed();
}
} // namespace

void NotesListViewModel::load() {
    // Loaded once; notes written while the screen is open show the next time it opens.
    if (m_started)
        return;
    m_started = true;
    fill(this, m_course, &m_rows, [this] { emit rowsChanged(); });
}
