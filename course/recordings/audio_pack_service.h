#pragma once

#include "app_export.h"
#include "data/audio_manifest.h"
#include "platform/asset_bundle.h"
#include "platform/audio_player.h"
#include "platform/http_client.h"
#include "platform/preferences.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One recording found in the recordings folder.
struct APP_EXPORT AudioFile {
    QString name; // the file name without a lower-case ".mp3"
    qint64 size = 0;
    bool operator==(const AudioFile&) const = default;
};

// What the store works with; the process-wide store takes the platform's.
struct AudioPackDependencies {
    std::shared_ptr<AssetBundle> assets;
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<HttpClient> http;
    // Made on the first playback, so that screens which never play load no media stack.
    std::function<std::shared_ptr<AudioPlayer>()> makePlayer;
    QString documentsFolder;
    // How long a download waits for the server's answer to begin; the body may take longer.
    std::chrono::milliseconds responseStartLimit{30000};
};

class RunningDownload;

// The lessons' recordings: which exist, where they lie on this machine, their download over
// HTTPS into the recordings folder, and their playback through the one audio player.
class APP_EXPORT AudioPackService : public QObject {
    Q_OBJECT

public:
    static constexpr auto manifestAsset = "assets/data/audio_manifest.json";
    static constexpr auto doneKey = "wb_audio_done";

    explicit AudioPackService(AudioPackDependencies dependencies);
    ~AudioPackService() override;

    static AudioPackService& instance();
    // Replaces the process-wide store; tests install one built on their own parts.
    static void setInstance(std::unique_ptr<AudioPackService> service);

    // The recordings folder, made with its parents on first use.
    QString audioDir();
    // Reads the manifest once per process; a missing or malformed one gives no entries.
    void loadManifest();
    bool manifestLoaded() const { return m_manifestLoaded; }
    const QList<AudioEntry>& entries() const { return m_entries; }
    std::optional<AudioEntry> entryFor(const QString& lessonId) const;
    bool isAvailable(const QString& lessonId) const;
    // The lesson's playable recording: the manifest's file, else <id>.mp3; empty files do
    // not count.
    std::optional<QString> localPath(const QString& lessonId);
    QList<AudioFile> listFiles();
    void reloadDone();
    const QSet<QString>& done() const { return m_done; }

    // None on success, else the message for the user. A second download of a lesson whose
    // download runs waits for that one and gives its outcome.
    QCoro::Task<std::optional<QString>> download(QString lessonId);
    std::optional<double> downloadProgress(const QString& lessonId) const;
    void remove(const QString& lessonId);

    void playPause(const QString& lessonId);
    // Deletes the lesson's recording and downloads it again, for one that would not play.
    QCoro::Task<std::optional<QString>> downloadAgain(QString lessonId);
    void stopAll();
    void seek(std::chrono::milliseconds position);
    bool isPlaying() const;
    const std::optional<QString>& currentLesson() const { return m_current; }
    std::chrono::milliseconds position() const { return m_position; }
    std::chrono::milliseconds duration() const { return m_duration; }

    // Names that stay inside the folder: no separators, not "." or "..".
    static bool isPlainFileName(const QString& name);

signals:
    // Anything a screen shows changed, but the position alone.
    void changed();
    void positionChanged();
    void durationChanged();
    // The player could not play the lesson's recording (a file cut short, a web page).
    void playbackFailed(const QString& lessonId);

private:
    QCoro::Task<std::optional<QString>> fetch(QString lessonId, QString url);
    void endDownload(const QString& lessonId);
    Result<void> markDone(const QString& lessonId);
    QString pathInFolder(const QString& fileName);
    AudioPlayer& player();
    void bindPlayer();
    void setPosition(std::chrono::milliseconds position);
    void setDuration(std::chrono::milliseconds duration);

    AudioPackDependencies m_deps;
    std::shared_ptr<AudioPlayer> m_player;
    QList<AudioEntry> m_entries;
    bool m_manifestLoaded = false;
    QString m_folder;
    std::optional<QString> m_current;
    std::chrono::milliseconds m_position{0};
    std::chrono::milliseconds m_duration{0};
    bool m_hooksBound = false;
    QHash<QString, double> m_progress;
    QHash<QString, QSharedPointer<RunningDownload>> m_running;
    QSet<QString> m_done;
};
