#include "mine/desktop_shortcut.h"

#ifdef Q_OS_WIN
#include "platform/windows/system_programs.h"
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>

using namespace std::chrono_literals;

namespace desktop_shortcut {

WindowsPaths windowsPathsOf(const QString& programPath) {
    QString program = programPath;
    program.replace(u'/', u'\\');
    const qsizetype cut = program.lastIndexOf(u'\\');
    return {program, cut < 0 ? QString() : program.left(cut)};
}

QString powerShellLiteral(const QString& text) {
    // Besides the ASCII apostrophe, PowerShell takes the typographic single quotes as
    // quote characters; a path holding one would otherwise end the literal early.
    static const QString quotes = QStringLiteral("'\u2018\u2019\u201A\u201B");
    QString literal = QStringLiteral("'");
    for (const QChar c : text) {
        literal += c;
        if (quotes.contains(c))
            literal += c;
    }
    return literal + u'\'';
}

QString powerShellScript(const WindowsPaths& paths) {
    // Stop at the first failing step, so that "OK" is printed only for a saved link.
    const QStringList steps{
        QStringLiteral("$ErrorActionPreference = 'Stop'"),
        QStringLiteral("$desktop = [Environment]::GetFolderPath('Desktop')"),
        QStringLiteral("$link = Join-Path $desktop ") +
            powerShellLiteral(QString::fromUtf16(kName) + QStringLiteral(".lnk")),
        QStringLiteral("$shell = New-Object -ComObject WScript.Shell"),
        QStringLiteral("$shortcut = $shell.CreateShortcut($link)"),
        QStringLiteral("$shortcut.TargetPath = ") + powerShellLiteral(paths.program),
        QStringLiteral("$shortcut.WorkingDirectory = ") + powerShellLiteral(paths.folder),
        QStringLiteral("$shortcut.Description = ") +
            powerShellLiteral(QString::fromUtf16(kDescription)),
        QStringLiteral("$shortcut.IconLocation = ") +
            powerShellLiteral(paths.program + QStringLiteral(",0")),
        QStringLiteral("$shortcut.Save()"),
        QStringLiteral("Write-Output 'OK'"),
    };
    return steps.join(QStringLiteral("; "));
}

QStringList powerShellArguments(const QString& script) {
    return {QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"),
            QStringLiteral("Bypass"), QStringLiteral("-Command"), script};
}

QString desktopExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted;
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        if (reserved.contains(c))
            needsQuotes = true;
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    if (needsQuotes)
        quoted = u'"' + quoted + u'"';
    // Field codes start with "%"; a literal one is written twice.
    quoted.replace(u'%', QStringLiteral("%%"));
    // The Exec value is itself a string value, whose escapes apply on top.
    return desktopStringValue(quoted);
}

QString desktopStringValue(const QString& text) {
    QString value;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            value += QStringLiteral("\\\\");
            break;
        case u'\n':
            value += QStringLiteral("\\n");
            break;
        case u'\t':
            value += QStringLiteral("\\t");
            break;
        case u'\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

QString desktopEntryText(const QString& programPath, const QString& iconPath) {
    const QString folder = QFileInfo(programPath).absolutePath();
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n") +
           QStringLiteral("Name=") + QString::fromUtf16(kName) + u'\n' +
           QStringLiteral("Comment=") + QString::fromUtf16(kDescription) + u'\n' +
           QStringLiteral("Exec=") + desktopExecArgument(programPath) + u'\n' +
           QStringLiteral("Path=") + desktopStringValue(folder) + u'\n' + QStringLiteral("Icon=") +
           desktopStringValue(iconPath) + u'\n' + QStringLiteral("Terminal=false\n");
}

LaunchTarget launchTargetOf(const QString& programPath) {
    const QFileInfo program(programPath);
    const QString folder = program.absolutePath();
    const QString icon = folder + QStringLiteral("/data/app_icon.svg");
    // Where the install rules put the command that links to the program.
    const QFileInfo link(QDir::cleanPath(folder + QStringLiteral("/../../bin/qinghe-course")));
    if (link.isSymLink() && !program.canonicalFilePath().isEmpty() &&
        link.canonicalFilePath() == program.canonicalFilePath())
        return {link.absoluteFilePath(), icon};
    return {programPath, icon};
}

} // namespace desktop_shortcut

using namespace desktop_shortcut;

DesktopShortcut::DesktopShortcut(std::shared_ptr<ProcessRunner> runner)
    : m_runner(std::move(runner)) {}

QCoro::Task<Result<void>> DesktopShortcut::create(QString programPath) {
#ifdef Q_OS_WIN
    co_return co_await createWindowsLink(programPath);
#else
    const LaunchTarget target = launchTargetOf(programPath);
    co_return co_await createLauncher(target.program, target.icon);
#endif
}

QCoro::Task<Result<void>> DesktopShortcut::createWindowsLink(QString programPath) {
    const auto script = powerShellScript(windowsPathsOf(programPath));
#ifdef Q_OS_WIN
    const QString program = QString::fromStdWString(systemProgramPath(SystemProgram::powerShell));
    if (program.isEmpty())
        co_return Result<void>::fail(QStringLiteral("找不到系统文件夹"));
#else
    const QString program = QStringLiteral("powershell"); // a stand-in on PATH in tests
#endif
    const auto ran = co_await m_runner->run(program, powerShellArguments(script), 60s);
    if (!ran)
        co_return Result<void>::fail(ran.error());
    const ProcessOutcome& outcome = ran.value();
    if (outcome.exitCode == 0 && outcome.standardOutput.contains(QStringLiteral("OK")))
        co_return Result<void>::ok();
    const QString error = outcome.standardError.trimmed();
    co_return Result<void>::fail(error.isEmpty() ? QStringLiteral("请检查权限") : error);
}

QCoro::Task<QString> DesktopShortcut::userDesktopFolder() {
    const QStringList arguments{QStringLiteral("DESKTOP")};
    const auto asked = co_await m_runner->run(QStringLiteral("xdg-user-dir"), arguments, 10s);
    if (asked && asked.value().exitCode == 0) {
        const QString folder = asked.value().standardOutput.trimmed();
        if (!folder.isEmpty())
            co_return folder;
    }
    co_return QDir::homePath() + QStringLiteral("/Desktop");
}

QCoro::Task<Result<void>> DesktopShortcut::createLauncher(QString programPath, QString iconPath,
                                                          QString desktopFolder) {
    if (desktopFolder.isEmpty())
        desktopFolder = co_await userDesktopFolder();
    if (!QDir().mkpath(desktopFolder))
        co_return Result<void>::fail(QStringLiteral("无法创建文件夹 ") +
                                     QDir::toNativeSeparators(desktopFolder));
    QSaveFile file(
        QDir(desktopFolder).filePath(QString::fromUtf16(kName) + QStringLiteral(".desktop")));
    if (!file.open(QIODevice::WriteOnly))
        co_return Result<void>::fail(file.errorString());
    file.write(desktopEntryText(programPath, iconPath).toUtf8());
    if (!file.commit())
        co_return Result<void>::fail(file.errorString());
    // Desktops start only launchers that are marked executable.
    QFile::setPermissions(file.fileName(), QFile::permissions(file.fileName()) | QFile::ExeOwner |
                                               QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther);
    co_return Result<void>::ok();
}
