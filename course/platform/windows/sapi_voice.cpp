#include "platform/windows/sapi_voice.h"

#include <windows.h>

#include <sapi.h>

#include <cwctype>
#include <utility>

namespace sapi {
namespace {

// Owns one reference of a COM interface.
template <typename T> class ComRef {
public:
    ComRef() = default;
    ~ComRef() { reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    T** put() {
        reset();
        return &m_pointer;
    }
    void reset() {
        if (m_pointer)
            m_pointer->Release();
        m_pointer = nullptr;
    }

private:
    T* m_pointer = nullptr;
};

Outcome outcomeOf(HRESULT code) {
    Outcome outcome{long(code), {}};
    if (SUCCEEDED(code))
        return outcome;
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length && text)
        outcome.message.assign(text, length);
    LocalFree(text);
    while (!outcome.message.empty() && std::iswspace(outcome.message.back()))
        outcome.message.pop_back();
    wchar_t hex[16];
    swprintf(hex, 16, L"0x%08lX", static_cast<unsigned long>(code));
    outcome.message = outcome.message.empty() ? hex : outcome.message + L" (" + hex + L")";
    return outcome;
}

std::wstring attribute(ISpObjectToken* token, const wchar_t* name) {
    ComRef<ISpDataKey> attributes;
    if (FAILED(token->OpenKey(L"Attributes", attributes.put())))
        return {};
    wchar_t* value = nullptr;
    if (FAILED(attributes->GetStringValue(name, &value)) || !value)
        return {};
    std::wstring text(value);
    CoTaskMemFree(value);
    return text;
}

// "804;409" (hexadecimal language ids) → "zh-CN".
std::wstring localeOf(const std::wstring& languageIds) {
    const unsigned long id = wcstoul(languageIds.c_str(), nullptr, 16);
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    if (!id || LCIDToLocaleName(id, name, LOCALE_NAME_MAX_LENGTH, 0) <= 0)
        return {};
    return name;
}

std::wstring genderOf(std::wstring text) {
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text == L"female" || text == L"male" ? text : std::wstring();
}

VoiceToken describe(ISpObjectToken* token) {
    VoiceToken voice;
    wchar_t* id = nullptr;
    if (SUCCEEDED(token->GetId(&id)) && id) {
        voice.id = id;
        CoTaskMemFree(id);
    }
    voice.name = attribute(token, L"Name");
    voice.language = localeOf(attribute(token, L"Language"));
    voice.gender = genderOf(attribute(token, L"Gender"));
    return voice;
}

// Frees what an event's lParam may own.
void release(SPEVENT& event) {
    switch (event.elParamType) {
    case SPET_LPARAM_IS_TOKEN:
    case SPET_LPARAM_IS_OBJECT:
        if (event.lParam)
            reinterpret_cast<IUnknown*>(event.lParam)->Release();
        break;
    case SPET_LPARAM_IS_POINTER:
    case SPET_LPARAM_IS_STRING:
        CoTaskMemFree(reinterpret_cast<void*>(event.lParam));
        break;
    default:
        break;
    }
    event.lParam = 0;
}

} // namespace

struct Voice::Parts {
    ComRef<ISpVoice> voice;
    VoiceEvents events;
    bool ownsApartment = false;

    static void __stdcall notify(WPARAM, LPARAM self) { reinterpret_cast<Parts*>(self)->drain(); }

    void drain() {
        SPEVENT event{};
        ULONG fetched = 0;
        while (voice->GetEvents(1, &event, &fetched) == S_OK && fetched == 1) {
            const unsigned long stream = event.ulStreamNum;
            const auto kind = SPEVENTENUM(event.eEventId);
            const unsigned long position = static_cast<unsigned long>(event.lParam);
            const unsigned long length = static_cast<unsigned long>(event.wParam);
            release(event);
            if (kind == SPEI_WORD_BOUNDARY && events.word)
                events.word(stream, position, length);
            else if (kind == SPEI_END_INPUT_STREAM && events.ended)
                events.ended(stream);
        }
    }
};

Voice::Voice(std::unique_ptr<Parts> parts)
    : m_parts(std::move(parts)) {}

Voice::~Voice() {
    if (m_parts->voice.get()) {
        m_parts->voice->SetNotifySink(nullptr);
        m_parts->voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
    }
    m_parts->voice.reset();
    if (m_parts->ownsApartment)
        CoUninitialize();
}

std::unique_ptr<Voice> Voice::create(VoiceEvents events, Outcome* outcome) {
    auto parts = std::make_unique<Parts>();
    parts->events = std::move(events);
    // The host has usually joined this thread to a single-threaded apartment already.
    const HRESULT joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    parts->ownsApartment = SUCCEEDED(joined);
    std::unique_ptr<Voice> voice(new Voice(std::move(parts)));
    Parts& p = *voice->m_parts;
    HRESULT code = CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                    reinterpret_cast<void**>(p.voice.put()));
    if (SUCCEEDED(code)) {
        const ULONGLONG interest = SPFEI(SPEI_WORD_BOUNDARY) | SPFEI(SPEI_END_INPUT_STREAM);
        code = p.voice->SetInterest(interest, interest);
    }
    if (SUCCEEDED(code))
        code = p.voice->SetNotifyCallbackFunction(&Parts::notify, 0, reinterpret_cast<LPARAM>(&p));
    if (outcome)
        *outcome = outcomeOf(code);
    return SUCCEEDED(code) ? std::move(voice) : nullptr;
}

Outcome Voice::speak(const std::wstring& xml, unsigned long* stream) {
    ULONG number = 0;
    const HRESULT code =
        m_parts->voice->Speak(xml.c_str(), SPF_ASYNC | SPF_IS_XML | SPF_PURGEBEFORESPEAK, &number);
    if (stream)
        *stream = number;
    return outcomeOf(code);
}

Outcome Voice::stop() {
    return outcomeOf(m_parts->voice->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr));
}

Outcome Voice::setRate(long rate) {
    return outcomeOf(m_parts->voice->SetRate(rate));
}

Outcome Voice::setVolume(unsigned short volume) {
    return outcomeOf(m_parts->voice->SetVolume(volume));
}

std::vector<VoiceToken> Voice::voices(Outcome* outcome) const {
    std::vector<VoiceToken> voices;
    ComRef<ISpObjectTokenCategory> category;
    ComRef<IEnumSpObjectTokens> tokens;
    HRESULT code =
        CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                         IID_ISpObjectTokenCategory, reinterpret_cast<void**>(category.put()));
    if (SUCCEEDED(code))
        code = category->SetId(SPCAT_VOICES, FALSE);
    if (SUCCEEDED(code))
        code = category->EnumTokens(nullptr, nullptr, tokens.put());
    if (SUCCEEDED(code)) {
        ComRef<ISpObjectToken> token;
        while (tokens->Next(1, token.put(), nullptr) == S_OK)
            voices.push_back(describe(token.get()));
    }
    if (outcome)
        *outcome = outcomeOf(code);
    return voices;
}

VoiceToken Voice::currentVoice(Outcome* outcome) const {
    ComRef<ISpObjectToken> token;
    const HRESULT code = m_parts->voice->GetVoice(token.put());
    if (outcome)
        *outcome = outcomeOf(code);
    return SUCCEEDED(code) ? describe(token.get()) : VoiceToken{};
}

Outcome Voice::selectVoice(const std::wstring& id) {
    ComRef<ISpObjectToken> token;
    HRESULT code = CoCreateInstance(CLSID_SpObjectToken, nullptr, CLSCTX_ALL, IID_ISpObjectToken,
                                    reinterpret_cast<void**>(token.put()));
    if (SUCCEEDED(code))
        code = token->SetId(nullptr, id.c_str(), FALSE);
    if (SUCCEEDED(code))
        code = m_parts->voice->SetVoice(token.get());
    return outcomeOf(code);
}

Outcome Voice::selectDefaultVoice() {
    // No token means the voice chosen in the system's speech settings.
    return outcomeOf(m_parts->voice->SetVoice(nullptr));
}

} // namespace sapi
