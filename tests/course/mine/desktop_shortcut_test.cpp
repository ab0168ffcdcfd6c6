// The desktop shortcut: the PowerShell script and the desktop entry for hostile install
// paths, and both forms run for real (a stand-in "powershell" on PATH records what it was
// given; the launcher is written to a real folder).

#include "await_task.h"
#include "mine/desktop_shortcut.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace desktop_shortcut;

namespace {

const QString kQuotes = QStringLiteral("'\u2018\u2019\u201A\u201B");

// Reads a script the way PowerShell reads single-quoted strings: the code outside them, with
// each string replaced by '#', and the strings' values.
struct ReadScript {
    QString code;
    QStringList literals;
};
ReadScript readScript(const QString& script) {
    ReadScript read;
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (!kQuotes.contains(script[i])) {
            read.code += script[i];
            continue;
        }
        QString value;
        for (++i; i < script.size(); ++i) {
            if (kQuotes.contains(script[i])) {
                if (i + 1 < script.size() && kQuotes.contains(script[i + 1])) {
                    value += script[++i];
                    continue;
                }
                break;
            }
            value += script[i];
        }
        read.code += u'#';
        read.literals << value;
    }
    return read;
}

// Reads an Exec value back by the desktop-entry rules: string escapes, then quoting.
QStringList execArguments(const QString& exec) {
    QString unescaped;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size()) {
            const QChar next = exec[++i];
            unescaped += next == u'n' ? u'\n' : next == u't' ? u'\t' : next == u'r' ? u'\r' : next;
        } else {
            unescaped += exec[i];
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (c == u'%' && i + 1 < unescaped.size() && unescaped[i + 1] == u'%') {
            current += c;
            ++i;
        } else if (quoted && (c == u'$' || c == u'`')) {
            return {u"unescaped reserved character"_qs}; // the format leaves its meaning open
        } else if (quoted && c == u'\\' && i + 1 < unescaped.size()) {
            current += unescaped[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (c == u' ' && !quoted) {
            if (any || !current.isEmpty())
                arguments << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        arguments << current;
    return arguments;
}

QString entryValue(const QString& entry, const QString& key) {
    for (const QString& line : entry.split(u'\n'))
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    return {};
}

QString unescapeString(const QString& value) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            text += next == u'n' ? u'\n' : next == u't' ? u'\t' : next == u'r' ? u'\r' : next;
        } else {
            text += value[i];
        }
    }
    return text;
}

void hostilePaths() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << QStringLiteral("C:/Program Files/Qinghe");
    QTest::newRow("apostrophe") << QStringLiteral("C:/Users/O'Brien/App");
    QTest::newRow("closing quote then code")
        << QStringLiteral("C:/x'; Remove-Item -Recurse C:/; '");
    QTest::newRow("typographic quote") << QStringLiteral("C:/x\u2019; calc; \u2018y");
    QTest::newRow("dollar and backtick") << QStringLiteral("C:/$env:TEMP/`n$(calc)");
    QTest::newRow("semicolon and percent") << QStringLiteral("C:/a;b/100%/%f");
    QTest::newRow("double quote") << QStringLiteral("/opt/say \"hi\"/app");
    QTest::newRow("backslashes") << QStringLiteral("/opt/back\\slash\\");
}

} // namespace

class DesktopShortcutTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_temp;
    QByteArray m_path = qgetenv("PATH");
    QByteArray m_home = qgetenv("HOME");

    // A stand-in "powershell" first on PATH, which records its arguments one per line of
    // a file and answers as STAND_IN_MODE says.
    QString installStandIn() {
        const QString bin = m_temp.filePath(u"bin"_qs);
        QDir().mkpath(bin);
        QFile program(bin + u"/powershell"_qs);
        if (!program.open(QIODevice::WriteOnly))
            return {};
        program.write(R"(#!/bin/sh
for a in "$@"; do printf '%s\036' "$a"; done > "$STAND_IN_LOG"
case "$STAND_IN_MODE" in
ok) echo OK ;;
error) echo "  拒绝访问。 " >&2; exit 1 ;;
silent) exit 1 ;;
no-ok) echo done ;;
esac
)");
        program.close();
        program.setPermissions(program.permissions() | QFile::ExeOwner);
        qputenv("PATH", bin.toUtf8() + ':' + m_path);
        return bin;
    }

private slots:
    void cleanup() {
        qputenv("PATH", m_path);
        qputenv("HOME", m_home);
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DESKTOP_DIR");
    }

    void windowsPathsCutAtTheLastBackslash() {
        const auto paths = windowsPathsOf(u"C:/Program Files/青禾 书堂/course.exe"_qs);
        QCOMPARE(paths.program, u"C:\\Program Files\\青禾 书堂\\course.exe"_qs);
        QCOMPARE(paths.folder, u"C:\\Program Files\\青禾 书堂"_qs);
    }

    void scriptCodeIsTheSameForEveryPath_data() { hostilePaths(); }
    void scriptCodeIsTheSameForEveryPath() {
        QFETCH(QString, folder);
        const auto paths = windowsPathsOf(folder + u"/course.exe"_qs);
        const ReadScript hostile = readScript(powerShellScript(paths));
        const ReadScript plain =
            readScript(powerShellScript(windowsPathsOf(u"C:/a/course.exe"_qs)));
        // No path changes a single character of the script outside its strings...
        QCOMPARE(hostile.code, plain.code);
        // ...and each string holds the path exactly.
        QVERIFY(hostile.literals.contains(paths.program));
        QVERIFY(hostile.literals.contains(paths.folder));
        QVERIFY(hostile.literals.contains(paths.program + u",0"_qs));
        QVERIFY(hostile.literals.contains(QString::fromUtf16(kDescription)));
        QVERIFY(hostile.literals.contains(u"青禾书堂.lnk"_qs));
    }

    void launcherValuesReadBackAsThePath_data() { hostilePaths(); }
    void launcherValuesReadBackAsThePath() {
        QFETCH(QString, folder);
        const QString program = folder + u"/course"_qs;
        const QString entry = desktopEntryText(program, folder + u"/data/app_icon.svg"_qs);
        QCOMPARE(execArguments(entryValue(entry, u"Exec"_qs)), QStringList{program});
        QCOMPARE(unescapeString(entryValue(entry, u"Path"_qs)), QFileInfo(program).absolutePath());
        QCOMPARE(unescapeString(entryValue(entry, u"Icon"_qs)), folder + u"/data/app_icon.svg"_qs);
        QCOMPARE(entryValue(entry, u"Name"_qs), u"青禾书堂"_qs);
        QCOMPARE(entry.count(u'\n'), entry.split(u'\n').size() - 1); // no value spills a line
        QVERIFY(!entryValue(entry, u"Exec"_qs).contains(u'\n'));
    }

    void windowsLinkRunsPowerShell_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("saved") << u"ok"_qs << true << QString();
        QTest::newRow("failed with error output") << u"error"_qs << false << u"拒绝访问。"_qs;
        QTest::newRow("failed silently") << u"silent"_qs << false << u"请检查权限"_qs;
        QTest::newRow("exit 0 without OK") << u"no-ok"_qs << false << u"请检查权限"_qs;
    }
    void windowsLinkRunsPowerShell() {
        QFETCH(QString, mode);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QVERIFY(!installStandIn().isEmpty());
        const QString log = m_temp.filePath(u"arguments"_qs);
        qputenv("STAND_IN_LOG", log.toUtf8());
        qputenv("STAND_IN_MODE", mode.toUtf8());

        DesktopShortcut shortcut(std::make_shared<SystemProcessRunner>());
        const QString program = u"C:/Program Files/O'Brien $x/course.exe"_qs;
        const Result<void> created = awaitTask(shortcut.createWindowsLink(program));
        QCOMPARE(bool(created), ok);
        if (!ok)
            QCOMPARE(created.error(), error);

        QFile recorded(log);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        QStringList arguments = QString::fromUtf8(recorded.readAll()).split(u'\036');
        arguments.removeLast();
        QCOMPARE(arguments, powerShellArguments(powerShellScript(windowsPathsOf(program))));
    }

    void missingPowerShellIsAStartFailure() {
        qputenv("PATH", m_temp.filePath(u"empty"_qs).toUtf8());
        DesktopShortcut shortcut(std::make_shared<SystemProcessRunner>());
        const Result<void> created = awaitTask(shortcut.createWindowsLink(u"C:/a/course.exe"_qs));
        QVERIFY(!created);
        QVERIFY(!created.error().isEmpty());
        QVERIFY(created.error() != u"请检查权限"_qs);
    }

    void launcherIsWrittenExecutableAndReplaced() {
        const QString desktop = m_temp.filePath(u"home/桌面"_qs); // not there yet
        DesktopShortcut shortcut(std::make_shared<SystemProcessRunner>());
        QVERIFY(awaitTask(shortcut.createLauncher(u"/opt/old/course"_qs, u"/i.svg"_qs, desktop)));
        QVERIFY(
            awaitTask(shortcut.createLauncher(u"/opt/new place/course"_qs, u"/i.svg"_qs, desktop)));

        QCOMPARE(QDir(desktop).entryList(QDir::Files), QStringList{u"青禾书堂.desktop"_qs});
        QFile file(desktop + u"/青禾书堂.desktop"_qs);
        QVERIFY(file.permissions() & QFile::ExeOwner);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString entry = QString::fromUtf8(file.readAll());
        QVERIFY(entry.startsWith(u"[Desktop Entry]\n"_qs));
        QCOMPARE(execArguments(entryValue(entry, u"Exec"_qs)),
                 QStringList{u"/opt/new place/course"_qs});
    }

    // The program as the system reports it, with symbolic links resolved: in an install's
    // lib/qinghe-course/ or at the top of a build tree.
    void launcherStartsTheInstalledCommand_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("linkTarget");
        QTest::addColumn<QString>("expected");
        QTest::newRow("install") << u"usr/lib/qinghe-course/course"_qs
                                 << u"usr/bin/qinghe-course"_qs << u"../lib/qinghe-course/course"_qs
                                 << u"usr/bin/qinghe-course"_qs;
        QTest::newRow("install in a folder with spaces")
            << u"opt/my apps/lib/qinghe-course/course"_qs << u"opt/my apps/bin/qinghe-course"_qs
            << u"../lib/qinghe-course/course"_qs << u"opt/my apps/bin/qinghe-course"_qs;
        QTest::newRow("build tree")
            << u"build/course"_qs << QString() << QString() << u"build/course"_qs;
        QTest::newRow("link to another program")
            << u"old/lib/qinghe-course/course"_qs << u"old/bin/qinghe-course"_qs
            << u"../../new/lib/qinghe-course/course"_qs << u"old/lib/qinghe-course/course"_qs;
    }
    void launcherStartsTheInstalledCommand() {
        QFETCH(QString, program);
        QFETCH(QString, link);
        QFETCH(QString, linkTarget);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const auto make = [&root](const QString& path) {
            QDir().mkpath(QFileInfo(root.filePath(path)).absolutePath());
            QFile file(root.filePath(path));
            return file.open(QIODevice::WriteOnly);
        };
        QVERIFY(make(program));
        QVERIFY(make(u"new/lib/qinghe-course/course"_qs));
        if (!link.isEmpty()) {
            QDir().mkpath(QFileInfo(root.filePath(link)).absolutePath());
            QVERIFY(QFile::link(linkTarget, root.filePath(link)));
        }
        const QString home = root.filePath(u"home"_qs);
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", home.toUtf8() + "/.config");
        qputenv("XDG_DESKTOP_DIR", home.toUtf8() + "/Desktop");

        DesktopShortcut shortcut(std::make_shared<SystemProcessRunner>());
        QVERIFY(awaitTask(shortcut.create(root.filePath(program))));

        QFile file(home + u"/Desktop/青禾书堂.desktop"_qs);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString entry = QString::fromUtf8(file.readAll());
        QCOMPARE(execArguments(entryValue(entry, u"Exec"_qs)),
                 QStringList{root.filePath(expected)});
        // The icon is the one beside the program, wherever the launcher points.
        QCOMPARE(unescapeString(entryValue(entry, u"Icon"_qs)),
                 QFileInfo(root.filePath(program)).absolutePath() + u"/data/app_icon.svg"_qs);
    }

    void launcherFailsWhereTheFolderCannotBe() {
        QFile blocker(m_temp.filePath(u"blocker"_qs));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DesktopShortcut shortcut(std::make_shared<SystemProcessRunner>());
        const Result<void> created = awaitTask(shortcut.createLauncher(
            u"/opt/course"_qs, u"/i.svg"_qs, blocker.fileName() + u"/Desktop"_qs));
        QVERIFY(!created);
        QVERIFY(!created.error().isEmpty());
    }
};

QTEST_GUILESS_MAIN(DesktopShortcutTest)
#include "desktop_shortcut_test.moc"
