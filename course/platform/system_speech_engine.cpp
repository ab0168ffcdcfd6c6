#include "platform/speech_engine.h"

#if defined(Q_OS_WIN)
#include "platform/windows/sapi_speech_engine.h"
#else
#include "platform/speechd/speechd_engine.h"
#endif

std::shared_ptr<SpeechEngine> createSystemSpeechEngine() {
#if defined(Q_OS_WIN)
    return std::make_shared<SapiSpeechEngine>();
#else
    return std::make_shared<SpeechdEngine>();
#endif
}
