// Types a note into the notes store one key at a time, forever, printing the number of
// each keystroke whose write has returned. The notes kill test stops it with SIGKILL.
#include "notes/notes_service.h"
#include "notes_typing.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: notes_writer PREFERENCES_FILE\n");
        return 2;
    }
    NotesService notes(std::make_shared<JsonFilePreferences>(QString::fromLocal8Bit(argv[1])));
    for (int key = 0;; ++key) {
        QCoro::waitFor(notes.set(u"dayu"_qs, typedAfter(key)));
        std::printf("%d\n", key);
        std::fflush(stdout);
    }
}
