// One element of the feedback queue and its time stamp (course/feedback/feedback_service.cpp).

#include "feedback/feedback_service.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzzText(data, size);
    if (const auto item = FeedbackItem::fromText(text)) {
        static_cast<void>(feedbackDate(item->at));
        static_cast<void>(feedbackKindLabel(item->kind));
        static_cast<void>(item->toJson());
    }
    static_cast<void>(feedbackDate(text));
    return 0;
}
