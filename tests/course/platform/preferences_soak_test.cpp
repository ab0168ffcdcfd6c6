// Crash soak of the preferences store: starts preferences_writer, kills it with SIGKILL at a
// random moment, and checks that the reopened store holds every acknowledged write. CTest runs
// 20 kills; the full soak is run by hand:
//   PREFERENCES_SOAK_KILLS=1000 ./build/tests/course/platform/preferences_soak_test
// The kill delays come from a seed printed at the start; PREFERENCES_SOAK_SEED=N replays them.

#include "base/json.h"
#include "soak_steps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <random>

namespace {

using Values = QHash<QString, std::optional<PrefValue>>;

// The longest wait before a kill; the writer acknowledges writes every few milliseconds, so
// kills land before the first write, between writes and inside them.
constexpr int kMaxKillDelayMicroseconds = 60'000;

qint64 environmentNumber(const char* name, qint64 fallback) {
    bool numeric = false;
    const qint64 number = qEnvironmentVariable(name).toLongLong(&numeric);
    return numeric ? number : fallback;
}

QString describe(const std::optional<PrefValue>& value) {
    if (!value)
        return QStringLiteral("nothing");
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return QStringLiteral("a text of %1 characters").arg(v.size());
            else if constexpr (std::is_same_v<T, QStringList>)
                return QStringLiteral("a list of %1 texts").arg(v.size());
            else if constexpr (std::is_same_v<T, bool>)
                return v ? QStringLiteral("true") : QStringLiteral("false");
            else
                return QString::number(v);
        },
        *value);
}

// What is wrong with the store after a kill: each key must hold its last acknowledged value,
// or the value of the write in flight at the kill, and the file must be whole.
QStringList faultsAfterKill(const QString& filePath, const Values& acknowledged,
                            const SoakStep& inFlight) {
    QStringList faults;
    QFile file(filePath);
    if (file.open(QIODevice::ReadOnly)) {
        const auto parsed = parseJson(QString::fromUtf8(file.readAll()));
        if (!parsed) {
            faults << QStringLiteral("the file does not parse: ") + parsed.error();
        } else if (!parsed.value().is_object()) {
            faults << QStringLiteral("the file holds no object");
        } else {
            for (const auto& [key, value] : parsed.value().items()) {
                if (!soakKeys().contains(fromStd(key)))
                    faults << QStringLiteral("the file holds a stray key ") + fromStd(key);
            }
        }
    }

    const JsonFilePreferences reopened(filePath);
    if (QFile::exists(filePath + QStringLiteral(".damaged")))
        faults << QStringLiteral("the store set the file aside as damaged");
    for (const QString& key : soakKeys()) {
        const auto actual = reopened.value(key);
        const auto expected = acknowledged.value(key);
        if (actual == expected || (key == inFlight.key && actual == inFlight.value))
            continue;
        faults << QStringLiteral("%1 holds %2, acknowledged %3, in flight %4")
                      .arg(key, describe(actual), describe(expected),
                           key == inFlight.key ? describe(inFlight.value) : u"nothing"_qs);
    }
    return faults;
}

Values storedValues(const QString& filePath) {
    const JsonFilePreferences store(filePath);
    Values values;
    for (const QString& key : soakKeys())
        values.insert(key, store.value(key));
    return values;
}

} // namespace

class PreferencesSoakTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The soak's own check must see damage, or a sound soak would prove nothing.
    void theCheckFindsDamage_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("sound");
        QTest::newRow("as acknowledged") << QByteArray("{\"reader_theme\": \"night\"}") << true;
        QTest::newRow("with the write in flight")
            << QByteArray("{\"reader_theme\": \"night\", \"reader_size\": 3}") << true;
        QTest::newRow("torn") << QByteArray("{\"reader_theme\": \"ni") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("an acknowledged value lost") << QByteArray("{}") << false;
        QTest::newRow("an older value") << QByteArray("{\"reader_theme\": \"day\"}") << false;
        QTest::newRow("another type in flight")
            << QByteArray("{\"reader_theme\": \"night\", \"reader_size\": 3.0}") << false;
        QTest::newRow("a stray key")
            << QByteArray("{\"reader_theme\": \"night\", \"reader_sizf\": 3}") << false;
    }

    void theCheckFindsDamage() {
        QFETCH(QByteArray, file);
        QFETCH(bool, sound);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"preferences.json"_qs);
        QFile written(path);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(file);
        written.close();

        const Values acknowledged{{u"reader_theme"_qs, PrefValue(u"night"_qs)}};
        const SoakStep inFlight{u"reader_size"_qs, PrefValue(qint64(3))};
        const QStringList faults = faultsAfterKill(path, acknowledged, inFlight);
        QVERIFY2(faults.isEmpty() == sound, qPrintable(faults.join(u"; ")));
    }

    void everyAcknowledgedWriteSurvivesAKill() {
        const qint64 kills = environmentNumber("PREFERENCES_SOAK_KILLS", 20);
        const quint64 seed = quint64(environmentNumber(
            "PREFERENCES_SOAK_SEED", qint64(QRandomGenerator::global()->generate() >> 1)));
        qInfo("soak of %lld kills, seed %llu (PREFERENCES_SOAK_SEED=%llu replays it)", kills, seed,
              seed);
        std::mt19937_64 random(seed);
        std::uniform_int_distribution<int> killDelay(0, kMaxKillDelayMicroseconds);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"prefs/preferences.json"_qs);
        Values acknowledged;
        qint64 nextStep = 0;
        qint64 acknowledgedWrites = 0;
        QStringList faultyKills;

        for (qint64 kill = 1; kill <= kills; ++kill) {
            const int delay = killDelay(random);
            QProcess writer;
            writer.start(QStringLiteral(PREFERENCES_WRITER), {path, QString::number(nextStep)});
            // The store is open once the writer says so; the kill comes at a random moment
            // after that.
            while (!writer.canReadLine())
                QVERIFY2(writer.waitForReadyRead(30'000), qPrintable(writer.errorString()));
            QThread::usleep(delay);
            QVERIFY2(writer.state() == QProcess::Running,
                     qPrintable(QString::fromLocal8Bit(writer.readAllStandardError())));
            writer.kill();
            QVERIFY(writer.waitForFinished(30'000));

            // Only whole lines count: a number cut off by the kill was never acknowledged.
            const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
            QCOMPARE(lines.first(), QByteArray("ready"));
            for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
                bool numeric = false;
                const qint64 step = lines.at(i).toLongLong(&numeric);
                QVERIFY2(numeric && step == nextStep, lines.at(i).constData());
                SoakStep write = soakStep(step);
                acknowledged.insert(write.key, std::move(write.value));
                ++nextStep;
                ++acknowledgedWrites;
            }

            const SoakStep inFlight = soakStep(nextStep);
            const QStringList faults = faultsAfterKill(path, acknowledged, inFlight);
            if (!faults.isEmpty()) {
                faultyKills << QStringLiteral("kill %1 after %2 µs at step %3: %4")
                                   .arg(kill)
                                   .arg(delay)
                                   .arg(nextStep)
                                   .arg(faults.join(u"; "));
                qWarning().noquote() << faultyKills.last();
                QFile::remove(path + QStringLiteral(".damaged"));
            }
            // Whether the write in flight landed is now settled: go on from what is stored.
            acknowledged = storedValues(path);
            ++nextStep;
        }

        // A kill between linking the finished temporary file and renaming it leaves that
        // file behind; it does no harm to the store, so it is only reported.
        const QStringList leftovers =
            QDir(QFileInfo(path).absolutePath())
                .entryList({u"preferences.json.*"_qs}, QDir::Files | QDir::Hidden);
        qInfo("%lld kills, %lld acknowledged writes, %lld faulty kills, %lld temporary files "
              "left behind",
              kills, acknowledgedWrites, qint64(faultyKills.size()), qint64(leftovers.size()));
        QVERIFY2(faultyKills.isEmpty(), qPrintable(faultyKills.join(u'\n')));
        QVERIFY2(acknowledgedWrites > 0, "the writer never got a write acknowledged");
    }
};

QTEST_GUILESS_MAIN(PreferencesSoakTest)
#include "preferences_soak_test.moc"
