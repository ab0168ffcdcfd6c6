#pragma once

#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "512 B", "1.5 KB", "3.2 MB".
APP_EXPORT QString audioSizeText(qint64 bytes);

// The installed-recordings page: the recordings in the folder, their total, the folder, and
// the manifest's recordings not here yet. Read when the page opens and after each download
// or deletion made from it.
class APP_EXPORT AudioInfoViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY listsChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY listsChanged)
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY listsChanged)
    // Each: name, sizeText.
    Q_PROPERTY(QVariantList files READ files NOTIFY listsChanged)
    // Each: lessonId, title, detail.
    Q_PROPERTY(QVariantList downloadable READ downloadable NOTIFY listsChanged)

public:
    explicit AudioInfoViewModel(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    QString summary() const { return m_summary; }
    // With the platform's own separators.
    QString folderPath() const { return m_folderPath; }
    QVariantList files() const { return m_files; }
    QVariantList downloadable() const { return m_downloadable; }

    Q_INVOKABLE void load();
    // Tells a failure with `message`, then reads the lists again.
    Q_INVOKABLE void download(const QString& lessonId);
    Q_INVOKABLE void playPause(const QString& name);
    Q_INVOKABLE void remove(const QString& name);
    // For a recording that would not play: deletes it, downloads it again, reads the lists.
    Q_INVOKABLE void downloadAgain(const QString& name);

signals:
    void listsChanged();
    void message(const QString& text);
    // A recording would not play; `action` offers to download `name` again.
    void unplayable(const QString& text, const QString& action, const QString& name);

private:
    QCoro::Task<> runDownload(QString lessonId, bool again);

    bool m_loading = true;
    QString m_summary;
    QString m_folderPath;
    QVariantList m_files;
    QVariantList m_downloadable;
};
