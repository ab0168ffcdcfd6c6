#include "recordings/audio_info.h"

#include "recordings/audio_pack_service.h"

#include <QDir>
#include <QPointer>
#include <QSet>

QString audioSizeText(qint64 bytes) {
    if (bytes < 1024)
        return u"%1 B"_qs.arg(bytes);
    if (bytes < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + u" KB"_qs;
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + u" MB"_qs;
}

AudioInfoViewModel::AudioInfoViewModel(QObject* parent)
    : QObject(parent) {
    // The progress circle is drawn before the folder is read.
    QMetaObject::invokeMethod(this, &AudioInfoViewModel::load, Qt::QueuedConnection);
    connect(&AudioPackService::instance(), &AudioPackService::playbackFailed, this,
            [this](const QString& name) {
                emit unplayable(u"这份配音无法播放，可重新下载"_qs, u"重新下载"_qs, name);
            });
}

void AudioInfoViewModel::load() {
    AudioPackService& store = AudioPackService::instance();
    store.loadManifest();
    const QString folder = store.audioDir();
    const QList<AudioFile> listed = store.listFiles();

    QSet<QString> names;
    qint64 total = 0;
    m_files.clear();
    for (const AudioFile& file : listed) {
        names.insert(file.name);
        total += file.size;
        m_files.append(
            QVariantMap{{u"name"_qs, file.name}, {u"sizeText"_qs, audioSizeText(file.size)}});
    }
    m_downloadable.clear();
    for (const AudioEntry& entry : store.entries()) {
        if (entry.lessonId.isEmpty() || names.contains(entry.lessonId))
            continue;
        const QString title = entry.title.value_or(QString());
        m_downloadable.append(
            QVariantMap{{u"lessonId"_qs, entry.lessonId},
                        {u"title"_qs, title.isEmpty() ? entry.lessonId : title},
                        {u"detail"_qs, entry.lessonId + u" · "_qs + audioSizeText(entry.bytes)}});
    }
    m_summary = u"已装 %1 课配音 · %2"_qs.arg(listed.size()).arg(audioSizeText(total));
    m_folderPath = QDir::toNativeSeparators(folder);
    m_loading = false;
    emit listsChanged();
}

void AudioInfoViewModel::download(const QString& lessonId) {
    runDownload(lessonId, false);
}

void AudioInfoViewModel::downloadAgain(const QString& name) {
    runDownload(name, true);
}

QCoro::Task<> AudioInfoViewModel::runDownload(QString lessonId, bool again) {
    QPointer<AudioInfoViewModel> self(this);
    AudioPackService& store = AudioPackService::instance();
    std::optional<QString> failure;
    // Each request awaited on its own line: co_await inside ?: is miscompiled by GCC 12.
    if (again) {
        auto pending = store.downloadAgain(lessonId);
        // The deleted file leaves the list at once.
        load();
        failure = co_await std::move(pending);
    } else {
        failure = co_await store.download(lessonId);
    }
    if (!self)
        co_return;
    if (failure)
        emit message(*failure);
    load();
}

void AudioInfoViewModel::playPause(const QString& name) {
    AudioPackService::instance().playPause(name);
}

void AudioInfoViewModel::remove(const QString& name) {
    AudioPackService::instance().remove(name);
    load();
}
