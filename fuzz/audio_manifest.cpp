// The recording manifest reader (course/data/audio_manifest.cpp).

#include "data/audio_manifest.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static_cast<void>(parseAudioManifest(fuzzText(data, size)));
    return 0;
}
