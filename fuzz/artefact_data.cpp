// The artefact data script and the inset lookups over it (course/data/real_img_data.cpp).

#include "data/real_img_data.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RealImgData::resetForTesting();
    RealImgData::loadFromString(fuzzText(data, size));
    for (const auto& [lessonId, insets] : RealImgData::insets().items()) {
        if (!insets.is_array())
            continue;
        for (int section = 0; section < int(insets.size()); ++section)
            static_cast<void>(findInset(fromStd(lessonId), section));
    }
    return 0;
}
