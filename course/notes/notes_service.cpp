#include "notes/notes_service.h"

#include "platform/platform.h"

#include <QDebug>

namespace {
const QString notesKey = u"lesson_notes"_qs;

std::unique_ptr<NotesService>& instanceSlot() {
    static std::unique_ptr<NotesService> slot;
    return slot;
}
} // namespace

Json notesFromText(const QString& stored) {
    if (stored.isEmpty())
        return Json::object();
    Result<Json> parsed = parseJson(stored);
    if (!parsed || !parsed.value().is_object())
        return Json::object();
    return std::move(parsed).value();
}

NotesService::NotesService(std::shared_ptr<PreferencesStore> prefs)
    : m_prefs(std::move(prefs)) {}

NotesService& NotesService::instance() {
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<NotesService>(Platform::preferences());
    return *slot;
}

void NotesService::setInstance(std::unique_ptr<NotesService> service) {
    instanceSlot() = std::move(service);
}

Json NotesService::read() const {
    const auto stored = m_prefs->get<QString>(notesKey);
    return stored && stored.value() ? notesFromText(*stored.value()) : Json::object();
}

// The store answers before these return, so writes take effect in the order they were
// started and the stored note always ends as the last text typed.
QCoro::Task<QString> NotesService::get(QString lessonId) {
    const Json notes = read();
    const auto note = notes.find(toStd(lessonId));
    if (note == notes.end())
        co_return QString();
    // A value of another type reads as its JSON text: null as "null", 12 as "12".
    co_return note->is_string() ? jsonText(*note) : dumpJson(*note);
}

QCoro::Task<> NotesService::set(QString lessonId, QString text) {
    Json notes = read();
    const std::string key = toStd(lessonId);
    if (trimText(text).isEmpty())
        notes.erase(key);
    else
        notes[key] = toStd(text);
    if (const auto written = m_prefs->set(notesKey, dumpJson(notes)); !written)
        qDebug().noquote() << u"Notes save failed: "_qs + written.error();
    co_return;
}

QCoro::Task<QStringList> NotesService::writtenIds() {
    QStringList ids;
    const Json notes = read();
    for (const auto& [id, note] : notes.items())
        ids.append(fromStd(id));
    co_return ids;
}
