// speech-dispatcher's reply listing its voices, and espeak-ng's variant files
// (course/platform/speechd/speechd_voices.cpp).

#include "fuzz_input.h"
#include "platform/speechd/speechd_voices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<SpeechdVoice> voices = parseVoiceList(bytes);
    static_cast<void>(languagesOf(voices));
    const EspeakVariant variant = readEspeakVariant(bytes);
    const VariantGenders genders{{variant.name, variant.gender}};
    for (const SpeechdVoice& voice : voices)
        static_cast<void>(engineVoiceOf(voice, genders));
    return 0;
}
