// The installer's road: download over HTTPS, digest check, shown in the file manager.

#include "update/update_service.h"

#include "platform/platform.h"
#include "platform/sha256_hash.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

bool isHttps(const QString& url) {
    return url.startsWith(u"https://", Qt::CaseInsensitive);
}

// Installers are saved in a folder of the application's own that only this user may enter:
// in a shared temporary folder another local user could plant a link under the name the
// download writes and have it overwrite any file of this user.
Result<QString> privateDownloadFolder() {
    QString folder = UpdateService::sources().downloadFolder;
    if (folder.isEmpty()) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        folder = (cache.isEmpty() ? QDir::tempPath() + u"/qinghe"_qs : cache) + u"/installers"_qs;
    }
    if (QFileInfo(folder).isSymLink())
        return Result<QString>::fail(u"the download folder is a link: "_qs + folder);
    if (!QDir().mkpath(folder))
        return Result<QString>::fail(u"the download folder cannot be made: "_qs + folder);
    const QFileInfo made(folder);
    if (made.isSymLink() || !made.isDir())
        return Result<QString>::fail(u"the download folder is not a folder: "_qs + folder);
#ifdef Q_OS_UNIX
    if (made.ownerId() != uint(geteuid()))
        return Result<QString>::fail(u"the download folder belongs to someone else: "_qs + folder);
#endif
    if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner))
        return Result<QString>::fail(u"the download folder cannot be made private: "_qs + folder);
    return Result<QString>::ok(made.absoluteFilePath());
}

// Letters, digits and "._-" only, and not a name Windows keeps for a device (CON, NUL.exe,
// COM1…): anything else could mean something to the file system or the shell.
bool isPlainFileName(const QString& name) {
    static const QRegularExpression plain(u"^[A-Za-z0-9._-]{1,120}$"_qs);
    static const QRegularExpression device(u"^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\.|$)"_qs,
                                           QRegularExpression::CaseInsensitiveOption);
    return plain.match(name).hasMatch() && !name.startsWith(u'.') && !name.endsWith(u'.') &&
           !device.match(name).hasMatch();
}

// Reads in large pieces straight from the file: memory stays flat whatever the file's size.
Result<QString> digestOfFile(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Result<QString>::fail(file.errorString());
    Sha256Hash hash;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0)
            return Result<QString>::fail(file.errorString());
        if (read == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), read));
    }
    return Result<QString>::ok(QString::fromLatin1(hash.result().toHex()));
}

} // namespace

std::optional<QString> UpdateService::installerFileName(const QString& url) {
    // The query goes first, so that a "/" inside it (signed links have them) cannot name
    // the file.
    const qsizetype query = url.indexOf(u'?');
    QString name = query < 0 ? url : url.left(query);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    name = name.mid(name.lastIndexOf(u'\\') + 1);
    if (name.isEmpty() || name == u"." || name == u"..")
        return std::nullopt;
    return name;
}

std::optional<QString> UpdateService::installerSaveName(const QString& url, qint64 versionCode) {
    const std::optional<QString> name = installerFileName(url);
    if (!name)
        return std::nullopt;
    if (isPlainFileName(*name))
        return name;
    return u"qinghe-setup-%1.exe"_qs.arg(versionCode);
}

QCoro::Task<UpdateOutcome> UpdateService::performUpdate(UpdateInfo info, Progress onProgress) {
    const QString url = info.downloadUrl.value_or(QString());
    if (url.isEmpty())
        co_return UpdateOutcome{false, u"下载地址为空"_qs};
    if (!isHttps(url))
        co_return UpdateOutcome{false, u"下载地址不安全，已中止（仅允许 https）"_qs};
    // Arguments as named values: GCC 12 may destroy temporaries of a co_await expression twice.
    const qint64 versionCode = info.versionCode.value_or(0);
    const std::optional<QString> file =
        co_await downloadFile(url, std::move(onProgress), versionCode);
    if (!file)
        co_return UpdateOutcome{false, u"下载失败，请检查网络后重试"_qs};
    const QString path = *file;
    const std::optional<QString> expected = info.sha256;
    const bool verified = co_await verifySha256(path, expected);
    if (verified) {
        UpdateOutcome shown = co_await openWindowsFile(path);
        co_return shown;
    }
    QFile::remove(path);
    co_return UpdateOutcome{false, u"文件校验失败，请重新下载"_qs};
}

QCoro::Task<std::optional<QString>> UpdateService::downloadFile(QString url, Progress onProgress,
                                                                qint64 versionCode) {
    if (!isHttps(url))
        co_return std::nullopt;
    const std::optional<QString> name = installerSaveName(url, versionCode);
    if (!name)
        co_return std::nullopt;
    const Result<QString> folder = privateDownloadFolder();
    if (!folder) {
        qWarning().noquote() << "Installer not saved: " + folder.error();
        co_return std::nullopt;
    }
    const QString target = folder.value() + u'/' + *name;
    // A link there was not made by this application: QSaveFile would write through it.
    if (QFileInfo(target).isSymLink()) {
        qWarning().noquote() << "Installer not saved: a link stands at " + target;
        co_return std::nullopt;
    }

    // Written beside the target and renamed over it only when complete; a failed download's
    // part file goes with the QSaveFile.
    auto file = std::make_shared<QSaveFile>(target);
    auto length = std::make_shared<qint64>(-1);
    auto received = std::make_shared<qint64>(0);
    HttpBodySink sink;
    sink.onHead = [file, length](int status, qint64 contentLength) {
        if (status != 200)
            return false;
        *length = contentLength;
        if (!file->open(QIODevice::WriteOnly)) {
            qWarning().noquote() << "Installer not saved: " + file->errorString();
            return false;
        }
        return true;
    };
    sink.onPiece = [file, length, received, onProgress](QByteArrayView piece) {
        if (file->write(piece.data(), piece.size()) != piece.size())
            return Result<void>::fail(file->errorString());
        *received += piece.size();
        if (*length > 0 && onProgress)
            onProgress(double(*received) / double(*length));
        return Result<void>::ok();
    };
    HttpRequest request;
    request.url = QUrl(url);
    request.responseStartLimit = sources().installerResponseLimit;
    request.idleLimit = sources().installerIdleLimit;
    const std::shared_ptr<HttpClient> client = Platform::httpClient();
    const Result<int> status = co_await client->getStreamed(std::move(request), std::move(sink));
    if (!status) {
        qWarning().noquote() << "Installer download failed: " + status.error();
        co_return std::nullopt;
    }
    if (status.value() != 200 || !file->isOpen())
        co_return std::nullopt;
    if (!file->commit()) {
        qWarning().noquote() << "Installer not saved: " + file->errorString();
        co_return std::nullopt;
    }
    co_return target;
}

QCoro::Task<Result<QString>> UpdateService::sha256Of(QString filePath) {
    // A large installer takes seconds to digest; a worker thread keeps the dialogs responsive.
    auto promise = std::make_shared<QPromise<Result<QString>>>();
    QFuture<Result<QString>> digest = promise->future();
    promise->start();
    QThread* worker = QThread::create([promise, filePath] {
        promise->addResult(digestOfFile(filePath));
        promise->finish();
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    co_return co_await digest;
}

QCoro::Task<bool> UpdateService::verifySha256(QString filePath, std::optional<QString> expected) {
    if (!expected || expected->isEmpty())
        co_return false;
    const Result<QString> digest = co_await sha256Of(filePath);
    if (!digest) {
        qWarning().noquote() << "Installer digest not computed: " + digest.error();
        co_return false;
    }
    co_return digest.value().toLower() == expected->toLower();
}

QCoro::Task<UpdateOutcome> UpdateService::openWindowsFile(QString filePath) {
    const std::shared_ptr<FileRevealer> revealer = Platform::fileRevealer();
    const Result<RevealOutcome> revealed = co_await revealer->reveal(filePath);
    if (!revealed)
        co_return UpdateOutcome{false, u"无法打开文件所在文件夹："_qs + revealed.error()};
    if (revealed.value() == RevealOutcome::shown)
        co_return UpdateOutcome{true, u"已打开文件所在文件夹，请手动双击安装包进行安装"_qs};
    co_return UpdateOutcome{false, u"无法打开文件所在文件夹，请手动找到并双击安装包"_qs};
}
