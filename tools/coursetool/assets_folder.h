#pragma once

#include "platform/asset_bundle.h"

// An assets folder given on the command line, read the way the application reads its
// bundle: the application asks for "assets/data.json", the folder holds "data.json".
class AssetsFolder : public AssetBundle {
public:
    explicit AssetsFolder(const QString& folder)
        : m_folder(folder) {}

    Result<QString> readText(const QString& path) const override {
        return m_folder.readText(inside(path));
    }
    Result<QByteArray> readBytes(const QString& path) const override {
        return m_folder.readBytes(inside(path));
    }
    QUrl url(const QString& path) const override { return m_folder.url(inside(path)); }

    const QString& root() const { return m_folder.root(); }

private:
    static QString inside(const QString& path) {
        return path.startsWith(QStringLiteral("assets/")) ? path.mid(7) : path;
    }

    FolderAssetBundle m_folder;
};
