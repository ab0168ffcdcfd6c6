#include "platform/voice_focus.h"

VoiceFocus& VoiceFocus::instance() {
    static VoiceFocus focus;
    return focus;
}
