#include "platform/file_revealer.h"

#include <QDir>

#ifdef Q_OS_WIN
#include "platform/windows/system_programs.h"
#endif

#include <chrono>

using namespace std::chrono_literals;

ExplorerRevealer::ExplorerRevealer(std::shared_ptr<ProcessRunner> runner)
    : m_runner(std::move(runner)) {}

QCoro::Task<Result<RevealOutcome>> ExplorerRevealer::reveal(QString filePath) {
    const QStringList arguments{u"/select,"_qs, QDir::toNativeSeparators(filePath)};
#ifdef Q_OS_WIN
    const QString program = QString::fromStdWString(systemProgramPath(SystemProgram::explorer));
    if (program.isEmpty())
        co_return Result<RevealOutcome>::fail(u"the Windows folder cannot be found"_qs);
#else
    const QString program = u"explorer"_qs; // a stand-in on PATH in tests
#endif
    const Result<ProcessOutcome> ran = co_await m_runner->run(program, arguments, 30s);
    if (!ran)
        co_return Result<RevealOutcome>::fail(ran.error());
    // Explorer hands the window to the running shell and exits with 1 even when the folder
    // opens, so its exit code says nothing; having started it is the success.
    co_return Result<RevealOutcome>::ok(RevealOutcome::shown);
}
