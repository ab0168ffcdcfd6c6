#include "platform/freedesktop_revealer.h"

#include <QCoro/QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDebug>
#include <QFileInfo>
#include <QUrl>

#include <chrono>

using namespace std::chrono_literals;

namespace {
// Errors that mean nobody offers the service, rather than a file manager that failed.
bool isServiceMissing(const QDBusError& error) {
    if (error.name() == u"org.freedesktop.DBus.Error.NameHasNoOwner")
        return true;
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return true;
    default:
        return false;
    }
}
} // namespace

FreedesktopRevealer::FreedesktopRevealer(QDBusConnection bus, std::shared_ptr<ProcessRunner> runner,
                                         std::chrono::milliseconds callLimit)
    : m_bus(std::move(bus))
    , m_runner(std::move(runner))
    , m_callLimit(callLimit) {}

QCoro::Task<Result<RevealOutcome>> FreedesktopRevealer::reveal(QString filePath) {
    const QString absolute = QFileInfo(filePath).absoluteFilePath();
    const QString folder = QFileInfo(absolute).absolutePath();
    if (!m_bus.isConnected())
        co_return co_await openFolder(folder);

    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.FileManager1"_qs, u"/org/freedesktop/FileManager1"_qs,
        u"org.freedesktop.FileManager1"_qs, u"ShowItems"_qs);
    call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(call, int(m_callLimit.count())));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);

    if (!watcher.isError())
        co_return Result<RevealOutcome>::ok(RevealOutcome::shown);
    const QDBusError error = watcher.error();
    if (isServiceMissing(error))
        co_return co_await openFolder(folder);
    qWarning().noquote() << "ShowItems failed: " + error.message();
    co_return Result<RevealOutcome>::ok(RevealOutcome::refused);
}

QCoro::Task<Result<RevealOutcome>> FreedesktopRevealer::openFolder(QString folder) {
    const QStringList arguments{folder};
    const QString program = u"xdg-open"_qs;
    const Result<ProcessOutcome> ran = co_await m_runner->run(program, arguments, 30s);
    if (!ran)
        co_return Result<RevealOutcome>::fail(ran.error());
    co_return Result<RevealOutcome>::ok(ran.value().exitCode == 0 ? RevealOutcome::shown
                                                                  : RevealOutcome::refused);
}

std::shared_ptr<FileRevealer> createSystemFileRevealer(std::shared_ptr<ProcessRunner> runner) {
    return std::make_shared<FreedesktopRevealer>(QDBusConnection::sessionBus(), std::move(runner));
}
