// Writes preferences without end for the crash soak, which kills it at random moments:
//   preferences_writer FILE FIRST_STEP
// prints "ready" once the store is open, then, for each step from FIRST_STEP on, writes that
// step (soak_steps.h) and prints its number on a line of its own once the store has
// acknowledged the write. A refused write ends the program with status 2.

#include "soak_steps.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool numeric = false;
    const qint64 firstStep = arguments.value(2).toLongLong(&numeric);
    if (arguments.size() != 3 || !numeric) {
        std::fprintf(stderr, "usage: preferences_writer FILE FIRST_STEP\n");
        return 1;
    }

    JsonFilePreferences store(arguments.at(1));
    std::printf("ready\n");
    std::fflush(stdout);
    for (qint64 step = firstStep;; ++step) {
        SoakStep write = soakStep(step);
        const auto written = store.setValue(write.key, std::move(write.value));
        if (!written) {
            std::fprintf(stderr, "step %lld refused: %s\n", static_cast<long long>(step),
                         qPrintable(written.error()));
            return 2;
        }
        // One line per acknowledged write, flushed at once: a line that reaches the test
        // promises that the value is on disk.
        std::printf("%lld\n", static_cast<long long>(step));
        std::fflush(stdout);
    }
}
