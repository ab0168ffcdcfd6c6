#pragma once

// How the speech settings of the application (rate 0..1 with 0.5 the engine's normal pace,
// pitch as a ratio with 1.0 the voice's own, volume 0..1) map onto each engine's own scale.
// Free of Qt, so that the Windows engine core can use it too.

#include <algorithm>
#include <cmath>

namespace speech_scales {

// speech-dispatcher: -100..100 for each, 0 the module's default.

// Linear, so that 0.5 is the module's normal pace and 0 and 1 its slowest and fastest.
// With espeak-ng's Mandarin, 0.38 gives -24: about 137 characters a minute against 158 at
// the normal pace, a calm pace for children.
inline int speechdRate(double rate) {
    return int(std::lround(std::clamp((rate - 0.5) * 200.0, -100.0, 100.0)));
}

// espeak-ng's base frequency grows by e^(0.005·step) (measured: 96 Hz at 0, 124 Hz at 50,
// 158 Hz at 100), so 200·ln(pitch) scales the voice's frequency by the pitch ratio:
// 0.85 gives -33, 1.1 gives 19.
inline int speechdPitch(double pitch) {
    if (!(pitch > 0.0))
        return -100;
    return int(std::lround(std::clamp(200.0 * std::log(pitch), -100.0, 100.0)));
}

// 1.0 is the server's default volume (100), 0.0 silence (-100).
inline int speechdVolume(double volume) {
    return int(std::lround(std::clamp(volume * 200.0 - 100.0, -100.0, 100.0)));
}

// SAPI: rate -10..10 (0 normal), volume 0..100, pitch -10..10 through <pitch absmiddle>.

inline long sapiRate(double rate) {
    return std::lround(std::clamp((rate - 0.5) * 20.0, -10.0, 10.0));
}

inline unsigned short sapiVolume(double volume) {
    return static_cast<unsigned short>(std::lround(std::clamp(volume, 0.0, 1.0) * 100.0));
}

inline long sapiPitch(double pitch) {
    return std::lround(std::clamp((pitch - 1.0) * 20.0, -10.0, 10.0));
}

} // namespace speech_scales
