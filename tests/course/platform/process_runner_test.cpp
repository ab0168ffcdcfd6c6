// The real process runner against real programs: arguments arrive untouched, output and exit
// codes come back, and a program that cannot start is a failure with a reason.

#include "await_task.h"
#include "platform/process_runner.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

class ProcessRunnerTest : public QObject {
    Q_OBJECT

    static constexpr std::chrono::milliseconds limit = 30s;

private slots:
    void argumentsReachTheProgramLiterally() {
        // A shell would expand, split or run these; an argument list passes them as they are.
        const QStringList hostile{QStringLiteral("a b"), QStringLiteral("$HOME"),
                                  QStringLiteral("`id`"), QStringLiteral("x; echo no"),
                                  QStringLiteral("'\"")};
        SystemProcessRunner runner;
        const auto result = awaitTask(runner.run(
            QStringLiteral("printf"), QStringList{QStringLiteral("%s\\n")} + hostile, limit));
        QVERIFY2(result, qPrintable(result.error()));
        QCOMPARE(result.value().exitCode, 0);
        QCOMPARE(result.value().standardOutput, hostile.join(u'\n') + u'\n');
    }

    void exitCodeAndErrorOutputComeBack() {
        SystemProcessRunner runner;
        const auto result = awaitTask(runner.run(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; exit 3")}, limit));
        QVERIFY(result);
        QCOMPARE(result.value().exitCode, 3);
        QCOMPARE(result.value().standardOutput, QStringLiteral("out\n"));
        QCOMPARE(result.value().standardError, QStringLiteral("err\n"));
    }

    void aMissingProgramIsAFailureWithAReason() {
        SystemProcessRunner runner;
        const auto result =
            awaitTask(runner.run(QStringLiteral("no-such-program-anywhere"), {}, limit));
        QVERIFY(!result);
        QVERIFY(!result.error().isEmpty());
    }

    // A program that does not end in time is killed, and that is a failure with the reason.
    void aProgramPastItsLimitIsKilled() {
        SystemProcessRunner runner;
        QElapsedTimer clock;
        clock.start();
        const auto result =
            awaitTask(runner.run(QStringLiteral("sleep"), {QStringLiteral("30")}, 300ms));
        QVERIFY(!result);
        QVERIFY2(result.error().contains(QStringLiteral("within")), qPrintable(result.error()));
        QVERIFY2(clock.elapsed() < 10'000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(ProcessRunnerTest)
#include "process_runner_test.moc"
