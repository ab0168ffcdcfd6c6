#include "recordings/audio_pack_service.h"

#include <QDebug>

#include "platform/platform.h"
#include "platform/voice_focus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

std::unique_ptr<AudioPackService>& instanceSlot() {
    static std::unique_ptr<AudioPackService> slot;
    return slot;
}

const QString mp3Ending = u".mp3"_qs;

} // namespace

AudioPackService::AudioPackService(AudioPackDependencies dependencies)
    : m_deps(std::move(dependencies)) {
    // A lesson read aloud silences the recording.
    connect(&VoiceFocus::instance(), &VoiceFocus::claimed, this, [this](VoiceFocus::Voice voice) {
        if (voice != VoiceFocus::Voice::recording && m_current)
            stopAll();
    });
}

AudioPackService::~AudioPackService() = default;

AudioPackService& AudioPackService::instance() {
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<AudioPackService>(AudioPackDependencies{
            Platform::assets(), Platform::preferences(), Platform::httpClient(),
            [] { return Platform::audioPlayer(); }, Platform::documentsFolder()});
    return *slot;
}

void AudioPackService::setInstance(std::unique_ptr<AudioPackService> service) {
    instanceSlot() = std::move(service);
}

QString AudioPackService::audioDir() {
    if (m_folder.isEmpty()) {
        m_folder = QDir(m_deps.documentsFolder).filePath(u"quorin_audio"_qs);
        QDir().mkpath(m_folder);
    }
    return m_folder;
}

// Names from the manifest stay inside the folder: anything that could reach another
// folder is not a recording's name.
bool AudioPackService::isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != u"."_qs && name != u".."_qs && !name.contains(u'/') &&
           !name.contains(u'\\');
}

QString AudioPackService::pathInFolder(const QString& fileName) {
    return QDir(audioDir()).filePath(fileName);
}

void AudioPackService::loadManifest() {
    if (m_manifestLoaded)
        return;
    const auto text = m_deps.assets->readText(QString::fromLatin1(manifestAsset));
    auto parsed =
        text ? parseAudioManifest(text.value()) : Result<QList<AudioEntry>>::fail(text.error());
    if (parsed)
        m_entries = std::move(parsed).value();
    else
        qDebug().noquote() << u"Recording manifest unreadable: "_qs + parsed.error();
    m_manifestLoaded = true;
    emit changed();
}

std::optional<AudioEntry> AudioPackService::entryFor(const QString& lessonId) const {
    for (const AudioEntry& entry : m_entries) {
        if (entry.lessonId == lessonId)
            return entry;
    }
    return std::nullopt;
}

bool AudioPackService::isAvailable(const QString& lessonId) const {
    const auto entry = entryFor(lessonId);
    return entry && ((entry->url && !entry->url->isEmpty()) || !entry->file.isEmpty());
}

std::optional<QString> AudioPackService::localPath(const QString& lessonId) {
    QStringList candidates;
    if (const auto entry = entryFor(lessonId); entry && !entry->file.isEmpty())
        candidates.append(entry->file);
    candidates.append(lessonId + mp3Ending);
    for (const QString& name : std::as_const(candidates)) {
        if (!isPlainFileName(name))
            continue;
        const QFileInfo file(pathInFolder(name));
        if (file.isFile() && file.size() > 0)
            return file.filePath();
    }
    return std::nullopt;
}

QList<AudioFile> AudioPackService::listFiles() {
    QList<AudioFile> files;
    const QDir folder(audioDir());
    if (!folder.exists())
        return files;
    const auto entries = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo& info : entries) {
        // Whatever separator the platform's paths use, the name is the last segment.
        QString name = info.fileName();
        if (!name.toLower().endsWith(mp3Ending))
            continue;
        if (name.endsWith(mp3Ending))
            name.chop(mp3Ending.size());
        files.append({name, info.size()});
    }
    std::sort(files.begin(), files.end(),
              [](const AudioFile& a, const AudioFile& b) { return a.name < b.name; });
    return files;
}

namespace {
QStringList storedDone(const PreferencesStore& prefs) {
    const auto stored = prefs.get<QStringList>(QString::fromLatin1(AudioPackService::doneKey));
    if (!stored) {
        qDebug().noquote() << u"Recording list unreadable: "_qs + stored.error();
        return {};
    }
    return stored.value().value_or(QStringList());
}
} // namespace

void AudioPackService::reloadDone() {
    const QStringList ids = storedDone(*m_deps.preferences);
    m_done = QSet<QString>(ids.begin(), ids.end());
    emit changed();
}

Result<void> AudioPackService::markDone(const QString& lessonId) {
    QStringList ids = storedDone(*m_deps.preferences);
    if (!ids.contains(lessonId))
        ids.append(lessonId);
    m_done.insert(lessonId);
    return m_deps.preferences->set(QString::fromLatin1(doneKey), ids);
}

void AudioPackService::remove(const QString& lessonId) {
    stopAll();
    const QString name = lessonId + mp3Ending;
    if (isPlainFileName(name)) {
        QFile file(pathInFolder(name));
        if (file.exists() && !file.remove())
            qWarning().noquote() << u"删除配音失败："_qs + file.errorString();
    }
    QStringList ids = storedDone(*m_deps.preferences);
    ids.removeAll(lessonId);
    if (const auto written = m_deps.preferences->set(QString::fromLatin1(doneKey), ids); !written)
        qWarning().noquote() << u"删除配音失败："_qs + written.error();
    m_done.remove(lessonId);
    emit changed();
}

std::optional<double> AudioPackService::downloadProgress(const QString& lessonId) const {
    const auto found = m_progress.constFind(lessonId);
    if (found == m_progress.constEnd())
        return std::nullopt;
    return *found;
}
