#include "platform/asset_bundle.h"

#include <QDir>
#include <QFile>

FolderAssetBundle::FolderAssetBundle(QString root)
    : m_root(QDir::cleanPath(std::move(root))) {}

std::optional<QString> FolderAssetBundle::resolve(const QString& path) const {
    const QString cleaned = QDir::cleanPath(path);
    if (cleaned.isEmpty() || QDir::isAbsolutePath(cleaned) || cleaned == QStringLiteral("..") ||
        cleaned.startsWith(QStringLiteral("../")))
        return std::nullopt;
    return m_root + u'/' + cleaned;
}

Result<QByteArray> FolderAssetBundle::readBytes(const QString& path) const {
    const auto file = resolve(path);
    if (!file)
        return Result<QByteArray>::fail(QStringLiteral("Invalid asset path: %1").arg(path));
    QFile in(*file);
    if (!in.open(QIODevice::ReadOnly))
        return Result<QByteArray>::fail(
            QStringLiteral("Unable to load asset: %1 (%2)").arg(path, in.errorString()));
    return Result<QByteArray>::ok(in.readAll());
}

Result<QString> FolderAssetBundle::readText(const QString& path) const {
    const auto bytes = readBytes(path);
    if (!bytes)
        return Result<QString>::fail(bytes.error());
    QString text = QString::fromUtf8(bytes.value());
    // A byte-order mark is an encoding detail, not content.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return Result<QString>::ok(std::move(text));
}

QUrl FolderAssetBundle::url(const QString& path) const {
    const auto file = resolve(path);
    return file ? QUrl::fromLocalFile(*file) : QUrl();
}
