#include "platform/process_runner.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QProcess>

namespace {
std::chrono::milliseconds left(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(qMax<qint64>(deadline.remainingTime(), 0));
}
} // namespace

QCoro::Task<Result<ProcessOutcome>> SystemProcessRunner::run(QString program, QStringList arguments,
                                                             std::chrono::milliseconds limit) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const QDeadlineTimer deadline(limit);
    // Waits on the state rather than on "started": a program that cannot start never
    // sends that signal, only an error.
    process.start(QIODevice::ReadOnly);
    while (process.state() == QProcess::Starting && !deadline.hasExpired())
        co_await qCoro(&process, &QProcess::stateChanged, left(deadline));
    if (process.error() == QProcess::FailedToStart)
        co_return Result<ProcessOutcome>::fail(process.errorString());
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        co_await qCoro(&process, &QProcess::stateChanged, left(deadline));
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        co_return Result<ProcessOutcome>::fail(
            QStringLiteral("%1 did not end within %2 s")
                .arg(program, QString::number(limit.count() / 1000.0, 'g', 4)));
    }
    if (process.exitStatus() != QProcess::NormalExit)
        co_return Result<ProcessOutcome>::fail(process.errorString());
    ProcessOutcome outcome;
    outcome.exitCode = process.exitCode();
    outcome.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    co_return Result<ProcessOutcome>::ok(std::move(outcome));
}
