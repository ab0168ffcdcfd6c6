#pragma once

#include "app_export.h"
#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// The data assets that ship with the application (course data, reader scripts, images,
// the recording manifest), addressed by paths such as "assets/data.json".
class APP_EXPORT AssetBundle {
public:
    virtual ~AssetBundle() = default;

    // The whole text asset decoded as UTF-8; a missing or unreadable asset is a failure.
    virtual Result<QString> readText(const QString& path) const = 0;
    virtual Result<QByteArray> readBytes(const QString& path) const = 0;

    // Where an image asset can be drawn from.
    virtual QUrl url(const QString& path) const = 0;
};

// Assets in a folder on disk, so a publisher can ship new content without a rebuild.
class APP_EXPORT FolderAssetBundle : public AssetBundle {
public:
    explicit FolderAssetBundle(QString root);

    Result<QString> readText(const QString& path) const override;
    Result<QByteArray> readBytes(const QString& path) const override;
    QUrl url(const QString& path) const override;

    const QString& root() const { return m_root; }

private:
    // Asset paths are relative and stay inside the root.
    std::optional<QString> resolve(const QString& path) const;

    QString m_root;
};
