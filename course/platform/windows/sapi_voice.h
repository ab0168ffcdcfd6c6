#pragma once

// SAPI 5 text-to-speech without Qt: one ISpVoice, its voice tokens and its events. Everything
// happens on the thread that creates the voice, which must run a window message loop (SAPI
// calls back through a hidden window of that thread).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sapi {

struct VoiceToken {
    std::wstring id;       // the token's registry path, which selects the voice
    std::wstring name;     // e.g. "Microsoft Huihui Desktop"
    std::wstring language; // e.g. "zh-CN", from the first of the token's language ids
    std::wstring gender;   // "female", "male" or empty
};

// Events of the speak requests, each naming the stream that speak() gave the request.
struct VoiceEvents {
    // The word being spoken, as a position and length in the text given to speak().
    std::function<void(unsigned long stream, unsigned long position, unsigned long length)> word;
    std::function<void(unsigned long stream)> ended;
};

// An HRESULT and, when it failed, its text.
struct Outcome {
    long code = 0;
    std::wstring message;
    bool ok() const { return code >= 0; }
};

class Voice {
public:
    static std::unique_ptr<Voice> create(VoiceEvents events, Outcome* outcome);
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Speaks SAPI XML without waiting, dropping whatever was still being spoken.
    Outcome speak(const std::wstring& xml, unsigned long* stream);
    // Silences and drops everything queued.
    Outcome stop();
    Outcome setRate(long rate);               // -10..10
    Outcome setVolume(unsigned short volume); // 0..100

    std::vector<VoiceToken> voices(Outcome* outcome) const;
    VoiceToken currentVoice(Outcome* outcome) const;
    Outcome selectVoice(const std::wstring& id);
    Outcome selectDefaultVoice();

private:
    struct Parts;
    explicit Voice(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> m_parts;
};

} // namespace sapi
