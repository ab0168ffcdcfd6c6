#pragma once

#include "app_export.h"
#include "data/lesson_handle.h"
#include "lesson/reader_settings.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// State of the lesson screen: the lesson and the reader style built from the preferences,
// which are read when the screen is first drawn and again after each close of the reader
// settings sheet; and the lesson's speech text.
class APP_EXPORT LessonViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant lesson READ lesson WRITE setLesson NOTIFY lessonChanged)
    Q_PROPERTY(QString title READ title NOTIFY lessonChanged)
    Q_PROPERTY(QString lessonId READ lessonId NOTIFY lessonChanged)
    Q_PROPERTY(QString speechText READ speechText NOTIFY lessonChanged)
    Q_PROPERTY(QString noteText READ noteText NOTIFY noteChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY styleChanged)
    Q_PROPERTY(ReaderStyle* style READ style NOTIFY styleChanged)

public:
    explicit LessonViewModel(QObject* parent = nullptr);
    // Leaving the screen ends the reading of its lesson, and only of its lesson.
    ~LessonViewModel() override;

    QVariant lesson() const { return QVariant::fromValue(m_lesson); }
    void setLesson(const QVariant& lesson);
    QString title() const;
    QString lessonId() const;
    // What the read-aloud bar reads, fixed once per screen.
    QString speechText() const { return m_speechText; }

    bool ready() const { return m_style != nullptr; }
    ReaderStyle* style() const { return m_style; }

    // The note as last loaded or typed on this screen.
    QString noteText() const { return m_noteText; }
    // Loads the note the first time, then asks for the editor with `noteReady`.
    Q_INVOKABLE void openNote();
    // Every change in the editor: kept here and written through at once.
    Q_INVOKABLE void editNote(const QString& text);

    // Reads the reader preferences anew; the body waits meanwhile.
    Q_INVOKABLE void requestPreferences();

signals:
    void lessonChanged();
    void styleChanged();
    void noteChanged();
    void noteReady();

private:
    LessonHandle m_lesson;
    QString m_speechText;
    QString m_noteText;
    bool m_noteLoaded = false;
    QPointer<ReaderStyle> m_style;
    int m_request = 0;
};
