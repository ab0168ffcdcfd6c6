#pragma once

#include "platform/windows/sapi_voice.h"

#include <string>
#include <vector>

// What the stand-in for SAPI (which cannot run here) was asked, and how it answers; the test
// fires the voice's events itself.
struct FakeSapi {
    bool unavailable = false;
    std::vector<sapi::VoiceToken> tokens;
    std::wstring defaultId;
    std::wstring currentId;
    std::vector<std::wstring> spoken;
    long rate = 0;
    unsigned short volume = 100;
    int stops = 0;
    unsigned long lastStream = 0;
    sapi::VoiceEvents events;

    static FakeSapi& instance();
};
