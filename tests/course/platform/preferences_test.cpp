#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {
// Lets file permissions bind this thread even when it runs as root, for as long as it lives.
class FilePermissionsBind {
public:
    FilePermissionsBind() {
#ifdef Q_OS_LINUX
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
#endif
    }
    ~FilePermissionsBind() {
#ifdef Q_OS_LINUX
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
#endif
    }
    FilePermissionsBind(const FilePermissionsBind&) = delete;
    FilePermissionsBind& operator=(const FilePermissionsBind&) = delete;

private:
#ifdef Q_OS_LINUX
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
#endif
};
} // namespace

class PreferencesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("prefs/preferences.json")); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() { QFile::remove(path()); }

    void typedValuesSurviveAReopen() {
        {
            JsonFilePreferences store(path());
            QVERIFY(store.set(u"reader_theme"_qs, u"night"_qs));
            QVERIFY(store.set(u"reader_size"_qs, qint64(3)));
            QVERIFY(store.set(u"tts_rate"_qs, 1.0));
            QVERIFY(store.set(u"update_only_wifi"_qs, true));
            QVERIFY(store.set(u"wb_audio_done"_qs, QStringList{u"dayu"_qs, u"禹"_qs}));
            QVERIFY(store.set(u"gone"_qs, u"x"_qs));
            QVERIFY(store.remove(u"gone"_qs));
        }
        JsonFilePreferences reopened(path());
        QCOMPARE(reopened.get<QString>(u"reader_theme"_qs).value(), std::optional(u"night"_qs));
        QCOMPARE(reopened.get<qint64>(u"reader_size"_qs).value(), std::optional<qint64>(3));
        // A whole-number double stays a double.
        QCOMPARE(reopened.get<double>(u"tts_rate"_qs).value(), std::optional(1.0));
        QCOMPARE(reopened.get<bool>(u"update_only_wifi"_qs).value(), std::optional(true));
        QCOMPARE(reopened.get<QStringList>(u"wb_audio_done"_qs).value(),
                 std::optional(QStringList{u"dayu"_qs, u"禹"_qs}));
        QCOMPARE(reopened.get<QString>(u"gone"_qs).value(), std::nullopt);
    }

    void readingAnotherTypeFails() {
        JsonFilePreferences store(path());
        QVERIFY(store.set(u"reader_size"_qs, qint64(3)));
        QVERIFY(!store.get<QString>(u"reader_size"_qs));
        QVERIFY(!store.get<double>(u"reader_size"_qs));
        QVERIFY(!store.get<QStringList>(u"reader_size"_qs));
        QVERIFY(store.get<qint64>(u"reader_size"_qs));
    }

    void crashBeforeTheRenameKeepsThePreviousValues() {
        {
            JsonFilePreferences store(path());
            QVERIFY(store.set(u"lesson_notes"_qs, u"{\"dayu\":\"笔记\"}"_qs));
        }
        // What a crash between writing the temporary file and renaming it leaves behind.
        QFile partial(path() + QStringLiteral(".kYq3aB"));
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write("{\n  \"lesson_notes\": \"{\\\"dayu\\\":\\\"笔");
        partial.close();

        JsonFilePreferences reopened(path());
        QCOMPARE(reopened.get<QString>(u"lesson_notes"_qs).value(),
                 std::optional(u"{\"dayu\":\"笔记\"}"_qs));
        QVERIFY(reopened.set(u"reader_font"_qs, u"kai"_qs));
        QCOMPARE(JsonFilePreferences(path()).get<QString>(u"reader_font"_qs).value(),
                 std::optional(u"kai"_qs));
    }

    void aFailedWriteChangesNothing() {
        JsonFilePreferences store(path());
        QVERIFY(store.set(u"reader_theme"_qs, u"day"_qs));
        // A folder where the file should be makes every write fail.
        QVERIFY(QFile::remove(path()));
        QVERIFY(QDir().mkpath(path()));
        const auto written = store.set(u"reader_theme"_qs, u"night"_qs);
        QVERIFY(!written);
        QVERIFY(!written.error().isEmpty());
        QCOMPARE(store.get<QString>(u"reader_theme"_qs).value(), std::optional(u"day"_qs));
        QVERIFY(QDir(path()).removeRecursively());
    }

    // As when another program holds the file at start-up: nothing may be written over it.
    void anUnreadableFileMakesTheStoreReadOnlyUntilRestart() {
        {
            JsonFilePreferences store(path());
            QVERIFY(store.set(u"lesson_notes"_qs, u"{\"dayu\":\"笔记\"}"_qs));
            QVERIFY(store.set(u"wb_feedback_pending"_qs, QStringList{u"{}"_qs}));
            QVERIFY(store.set(u"reader_theme"_qs, u"night"_qs));
        }
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        {
            const QFileDevice::Permissions kept = file.permissions();
            QVERIFY(file.setPermissions({}));
            FilePermissionsBind binding;
            if (QFile probe(path()); probe.open(QIODevice::ReadOnly))
                QSKIP("file permissions do not bind this process here");
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(u"^Preferences unreadable: .*nothing is "
                                                 u"saved until the application starts again"_qs));
            JsonFilePreferences store(path());
            QCOMPARE(store.get<QString>(u"reader_theme"_qs).value(), std::nullopt);
            for (const QString& key : {u"reader_font"_qs, u"reader_theme"_qs}) {
                const auto written = store.set(key, u"kai"_qs);
                QVERIFY(!written);
                QVERIFY(written.error().contains(u"read-only"_qs));
            }
            QVERIFY(!store.remove(u"lesson_notes"_qs));
            QVERIFY(file.setPermissions(kept));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();

        JsonFilePreferences restarted(path());
        QCOMPARE(restarted.get<QString>(u"lesson_notes"_qs).value(),
                 std::optional(u"{\"dayu\":\"笔记\"}"_qs));
        QCOMPARE(restarted.get<QStringList>(u"wb_feedback_pending"_qs).value(),
                 std::optional(QStringList{u"{}"_qs}));
        QCOMPARE(restarted.get<QString>(u"reader_theme"_qs).value(), std::optional(u"night"_qs));
        QVERIFY(restarted.set(u"reader_font"_qs, u"kai"_qs));
    }

    void aDamagedFileIsKeptAsideNotOverwritten() {
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        QFile damaged(path());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{ not json");
        damaged.close();

        JsonFilePreferences store(path());
        QCOMPARE(store.get<QString>(u"reader_theme"_qs).value(), std::nullopt);
        QVERIFY(store.set(u"reader_theme"_qs, u"night"_qs));
        QFile aside(path() + QStringLiteral(".damaged"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("{ not json"));
    }
};

QTEST_GUILESS_MAIN(PreferencesTest)
#include "preferences_test.moc"
