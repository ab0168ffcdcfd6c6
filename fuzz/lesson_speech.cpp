// The speech text of a lesson whose body comes from the input (course/data/lesson_speech.cpp),
// and its map onto the page, which must give the same text (course/data/speech_map.cpp): an
// array is the lesson's sections, an object a lesson with its "classic" and "sections".

#include "data/course.h"
#include "data/speech_map.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = parseJson(fuzzText(data, size));
    if (!decoded)
        return 0;
    Lesson lesson;
    lesson.id = QStringLiteral("l");
    if (decoded.value().is_array()) {
        lesson.sections = decoded.value();
    } else {
        lesson.classic = member(decoded.value(), "classic");
        if (const Json& sections = member(decoded.value(), "sections"); sections.is_array())
            lesson.sections = sections;
    }
    if (speechMapOf(lesson).text != lesson.ttsText())
        __builtin_trap();
    return 0;
}
