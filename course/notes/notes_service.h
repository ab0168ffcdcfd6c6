#pragma once

#include "app_export.h"
#include "base/json.h"
#include "platform/preferences.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <memory>

// The notes object as stored under "lesson_notes": member order is the order of the notes
// list. Anything that is not a JSON object reads as no notes.
APP_EXPORT Json notesFromText(const QString& stored);

// One note per lesson, kept on this machine. Nothing is cached: every operation reads the
// stored object afresh and every change writes it back whole.
class APP_EXPORT NotesService : public QObject {
    Q_OBJECT

public:
    explicit NotesService(std::shared_ptr<PreferencesStore> prefs);

    // The process-wide store on the platform's preferences, made on first use.
    static NotesService& instance();
    static void setInstance(std::unique_ptr<NotesService> service);

    // The lesson's note, or "" when it has none.
    QCoro::Task<QString> get(QString lessonId);
    // Stores the text as typed; a text that is blank after trimming removes the note.
    QCoro::Task<> set(QString lessonId, QString text);
    // The lessons with a note, in stored order.
    QCoro::Task<QStringList> writtenIds();

private:
    Json read() const;

    std::shared_ptr<PreferencesStore> m_prefs;
};
