// Object literals read out of script source: finding the literal, removing comments,
// quoting bare keys, decoding, and merging the extra `var` literals (course/data/reader*.cpp).

#include "data/reader.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString script = fuzzText(data, size);
    static_cast<void>(TtsExtras::stripJsComments(script));
    // The same text as each of the three scripts, as the application reads them.
    TtsExtras::resetForTesting();
    TtsExtras::loadFromStrings(script, script, script);
    static_cast<void>(TtsExtras::ziForLesson(QStringLiteral("dayu")));
    Json words = Json::object();
    TtsExtras::mergeJsLiterals(script, QStringLiteral("words"), words);
    return 0;
}
