#include "lesson/lesson.h"

#include "notes/notes_service.h"
#include "platform/platform.h"
#include "speech/tts_service.h"

#include <QCoro/QCoroTask>
#include <QTimer>

LessonViewModel::LessonViewModel(QObject* parent)
    : QObject(parent) {}

LessonViewModel::~LessonViewModel() {
    if (m_lesson.isValid())
        TtsService::instance().stopIf(m_lesson.lesson().id);
}

void LessonViewModel::setLesson(const QVariant& lesson) {
    m_lesson = lesson.value<LessonHandle>();
    m_speechText = m_lesson.isValid() ? m_lesson.lesson().ttsText() : QString();
    emit lessonChanged();
}

QString LessonViewModel::title() const {
    return m_lesson.isValid() ? m_lesson.lesson().zhTitle() : QString();
}

QString LessonViewModel::lessonId() const {
    return m_lesson.isValid() ? m_lesson.lesson().id : QString();
}

void LessonViewModel::requestPreferences() {
    if (m_style) {
        m_style->deleteLater();
        m_style = nullptr;
        emit styleChanged();
    }
    const int request = ++m_request;
    // Answered on a later turn of the event loop, as any store request; a newer request wins.
    QTimer::singleShot(0, this, [this, request] {
        if (request != m_request)
            return;
        m_style = new ReaderStyle(ReaderChoices::fromStore(*Platform::preferences()), this);
        emit styleChanged();
    });
}

namespace {
QCoro::Task<> loadNote(QPointer<LessonViewModel> screen, QString lessonId,
                       std::function<void(const QString&)> loaded) {
    const QString note = co_await NotesService::instance().get(lessonId);
    if (screen)
        loaded(note);
}
} // namespace

void LessonViewModel::openNote() {
    if (m_noteLoaded) {
        emit noteReady();
        return;
    }
    loadNote(this, lessonId(), [this](const QString& note) {
        if (!m_noteLoaded) {
            m_noteLoaded = true;
            m_noteText = note;
            emit noteChanged();
        }
        emit noteReady();
    });
}

void LessonViewModel::editNote(const QString& text) {
    if (text == m_noteText)
        return;
    m_noteText = text;
    m_noteLoaded = true;
    emit noteChanged();
    NotesService::instance().set(lessonId(), text);
}
