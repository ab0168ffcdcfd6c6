#include "fake_sapi_voice.h"

namespace {
constexpr long failed = -2147467259; // E_FAIL

sapi::VoiceToken tokenOf(const std::wstring& id) {
    for (const sapi::VoiceToken& token : FakeSapi::instance().tokens) {
        if (token.id == id)
            return token;
    }
    return {};
}
} // namespace

FakeSapi& FakeSapi::instance() {
    static FakeSapi fake;
    return fake;
}

namespace sapi {

struct Voice::Parts {};

Voice::Voice(std::unique_ptr<Parts> parts)
    : m_parts(std::move(parts)) {}

Voice::~Voice() = default;

std::unique_ptr<Voice> Voice::create(VoiceEvents events, Outcome* outcome) {
    FakeSapi& fake = FakeSapi::instance();
    if (fake.unavailable) {
        *outcome = {failed, L"Class not registered"};
        return nullptr;
    }
    fake.events = std::move(events);
    fake.currentId = fake.defaultId;
    *outcome = {};
    return std::unique_ptr<Voice>(new Voice(std::make_unique<Parts>()));
}

Outcome Voice::speak(const std::wstring& xml, unsigned long* stream) {
    FakeSapi& fake = FakeSapi::instance();
    fake.spoken.push_back(xml);
    *stream = ++fake.lastStream;
    return {};
}

Outcome Voice::stop() {
    ++FakeSapi::instance().stops;
    return {};
}

Outcome Voice::setRate(long rate) {
    FakeSapi::instance().rate = rate;
    return {};
}

Outcome Voice::setVolume(unsigned short volume) {
    FakeSapi::instance().volume = volume;
    return {};
}

std::vector<VoiceToken> Voice::voices(Outcome* outcome) const {
    *outcome = {};
    return FakeSapi::instance().tokens;
}

VoiceToken Voice::currentVoice(Outcome* outcome) const {
    *outcome = {};
    return tokenOf(FakeSapi::instance().currentId);
}

Outcome Voice::selectVoice(const std::wstring& id) {
    if (tokenOf(id).id.empty())
        return {failed, L"Element not found"};
    FakeSapi::instance().currentId = id;
    return {};
}

Outcome Voice::selectDefaultVoice() {
    FakeSapi::instance().currentId = FakeSapi::instance().defaultId;
    return {};
}

} // namespace sapi
