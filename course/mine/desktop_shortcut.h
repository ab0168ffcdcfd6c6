#pragma once

#include "app_export.h"
#include "base/result.h"
#include "platform/process_runner.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

// A shortcut to the program on the user's desktop: a Windows Script Host link made by
// PowerShell on Windows, a desktop-entry launcher elsewhere. The texts are built by pure
// functions, so what a hostile install path does to them can be tested anywhere.
namespace desktop_shortcut {

inline constexpr auto kName = u"青禾书堂";
inline constexpr auto kDescription = u"青禾书堂 · 把四千年的中国，一课一课讲下去";

// The program's path with backslashes and its folder: everything before the last backslash.
// Qt reports "/" paths on Windows too, so they are converted before the cut.
struct WindowsPaths {
    QString program;
    QString folder;
};
APP_EXPORT WindowsPaths windowsPathsOf(const QString& programPath);

// A PowerShell single-quoted string that stands for the text exactly: every quote character
// PowerShell accepts as a single quote is doubled, and nothing else is special there.
APP_EXPORT QString powerShellLiteral(const QString& text);

// The script that saves the link on the desktop and prints "OK" once it is saved.
APP_EXPORT QString powerShellScript(const WindowsPaths& paths);
APP_EXPORT QStringList powerShellArguments(const QString& script);

// One argument of a desktop entry's Exec key, quoted and escaped by the entry format's rules.
APP_EXPORT QString desktopExecArgument(const QString& argument);
// A desktop entry's string value: backslashes and control characters escaped.
APP_EXPORT QString desktopStringValue(const QString& text);
APP_EXPORT QString desktopEntryText(const QString& programPath, const QString& iconPath);

// What a desktop launcher starts, and its icon (data/app_icon.svg beside the program).
struct LaunchTarget {
    QString program;
    QString icon;
};
// Run from an install (the program in lib/qinghe-course/, named by the link
// bin/qinghe-course), the launcher starts that link, the installed command; run from a
// build tree, the program itself.
APP_EXPORT LaunchTarget launchTargetOf(const QString& programPath);

} // namespace desktop_shortcut

// Creates or replaces the shortcut. A failed result carries what follows "创建失败：".
class APP_EXPORT DesktopShortcut {
public:
    explicit DesktopShortcut(std::shared_ptr<ProcessRunner> runner);

    // The form the running platform uses.
    QCoro::Task<Result<void>> create(QString programPath);

    QCoro::Task<Result<void>> createWindowsLink(QString programPath);
    // desktopFolder empty: the user's desktop folder as the desktop reports it.
    QCoro::Task<Result<void>> createLauncher(QString programPath, QString iconPath,
                                             QString desktopFolder = {});

private:
    QCoro::Task<QString> userDesktopFolder();

    std::shared_ptr<ProcessRunner> m_runner;
};
