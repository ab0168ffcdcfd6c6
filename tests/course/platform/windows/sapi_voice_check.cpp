// Uses every part of the SAPI voice core, so that building this program checks that the core
// compiles and links for Windows. Run on Windows, it lists the voices and reads a line.
#include "platform/speech_scales.h"
#include "platform/windows/sapi_voice.h"

#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    sapi::Outcome outcome;
    std::unique_ptr<sapi::Voice> voice =
        sapi::Voice::create({[](unsigned long, unsigned long, unsigned long) {},
                             [](unsigned long) { PostQuitMessage(0); }},
                            &outcome);
    if (!voice) {
        MessageBoxW(nullptr, outcome.message.c_str(), L"SAPI", MB_OK);
        return 1;
    }
    std::wstring list;
    for (const sapi::VoiceToken& token : voice->voices(&outcome))
        list += token.name + L" " + token.language + L" " + token.gender + L"\n";
    list += L"current: " + voice->currentVoice(&outcome).name;
    voice->setRate(speech_scales::sapiRate(0.38));
    voice->setVolume(speech_scales::sapiVolume(1.0));
    voice->selectDefaultVoice();
    unsigned long stream = 0;
    voice->speak(L"<pitch absmiddle=\"" + std::to_wstring(speech_scales::sapiPitch(1.0)) + L"\">" +
                     list + L"</pitch>",
                 &stream);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    voice->stop();
    voice->selectVoice(voice->currentVoice(&outcome).id);
    return 0;
}
