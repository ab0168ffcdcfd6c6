#include "notes/notes_service.h"
#include "notes_typing.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// A writer killed at any moment leaves a note that was typed at or after the last
// keystroke it had seen stored, never a damaged or emptied store.
class NotesKillTest : public QObject {
    Q_OBJECT

private slots:
    void killedWhileTyping() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"preferences.json"_qs);
        QRandomGenerator random(QRandomGenerator::global()->generate());
        const int kills = qEnvironmentVariableIntValue("NOTES_KILLS") > 0
                              ? qEnvironmentVariableIntValue("NOTES_KILLS")
                              : 10;
        for (int kill = 0; kill < kills; ++kill) {
            QProcess writer;
            writer.start(QStringLiteral(NOTES_WRITER), {file});
            QVERIFY(writer.waitForStarted());
            // Let it get some way, then kill it at once or a moment later.
            const int wanted = random.bounded(1, 60);
            QByteArray output;
            while (output.count('\n') < wanted && writer.waitForReadyRead(5000))
                output += writer.readAllStandardOutput();
            QTest::qWait(random.bounded(3));
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished());
            output += writer.readAllStandardOutput();
            const QList<QByteArray> lines = output.left(output.lastIndexOf('\n')).split('\n');
            const int acknowledged = lines.last().toInt();

            // What is stored is the text of the last keystroke acknowledged or of the one
            // after it, which may have been written but not yet reported.
            QVERIFY2(!QFile::exists(file + u".damaged"_qs), "the store had to be set aside");
            const QString note = QCoro::waitFor(
                NotesService(std::make_shared<JsonFilePreferences>(file)).get(u"dayu"_qs));
            bool typed = false;
            for (int key = acknowledged; key <= acknowledged + 1 && !typed; ++key)
                typed = note == typedAfter(key);
            QVERIFY2(
                typed,
                qPrintable(u"after keystroke %1 the note is '%2'"_qs.arg(acknowledged).arg(note)));
            QFile::remove(file);
        }
    }
};

QTEST_GUILESS_MAIN(NotesKillTest)
#include "notes_kill_test.moc"
