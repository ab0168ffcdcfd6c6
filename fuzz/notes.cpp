// The notes object as stored under "lesson_notes" (course/notes/notes_service.cpp): read,
// listed, one note replaced and another removed, written back.

#include "fuzz_input.h"
#include "notes/notes_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Json notes = notesFromText(fuzzText(data, size));
    for (const auto& [id, note] : notes.items())
        static_cast<void>(note.is_string() ? jsonText(note) : dumpJson(note));
    notes["dayu"] = "读后感";
    notes.erase("fuhao");
    static_cast<void>(notesFromText(dumpJson(notes)));
    return 0;
}
