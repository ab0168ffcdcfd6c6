// The lecture room's readers of what a LiveKit server sends: signalling messages
// (course/platform/livekit/livekit_signal.proto) and the session descriptions inside them.

#include "fuzz_input.h"
#include "platform/livekit/livekit_signal.pb.h"
#include "platform/livekit/sdp_sections.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceQtMessages();
    return 0;
}

namespace {
void readDescription(const QString& sdp) {
    const QList<SdpSection> before = sdpSections(sdp);
    for (const SdpSection& section : before)
        static_cast<void>(sdpTrackName(section));
    const QString kept = keepOnlyCodecs(sdp, QStringLiteral("opus"), QStringLiteral("VP8"));
    // Filtering drops lines inside sections, never whole sections.
    if (sdpSections(kept).size() != before.size())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    livekit::SignalResponse message;
    if (message.ParseFromArray(data, int(size))) {
        if (message.has_offer())
            readDescription(QString::fromStdString(message.offer().sdp()));
        if (message.has_answer())
            readDescription(QString::fromStdString(message.answer().sdp()));
    }
    readDescription(fuzzText(data, size));
    return 0;
}
