#pragma once

#include "base/result.h"
#include "platform/speechd/speechd_voices.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <libspeechd.h>

#include <functional>
#include <optional>

enum class SpeechdEventKind { Begin, End, Cancel, Mark };

// One connection to speech-dispatcher, used from one thread only: every call blocks until
// the server answers. The connection opens at the first call; when it breaks, the next call
// opens a new one and gives it the settings made so far.
class SpeechdSession {
public:
    // Called on libspeechd's own thread for every event of this connection's messages.
    using EventSink = std::function<void(size_t message, SpeechdEventKind kind, QByteArray mark)>;

    explicit SpeechdSession(EventSink sink);
    ~SpeechdSession();
    SpeechdSession(const SpeechdSession&) = delete;
    SpeechdSession& operator=(const SpeechdSession&) = delete;

    Result<void> setRate(int rate);
    Result<void> setPitch(int pitch);
    Result<void> setVolume(int volume);
    Result<void> setModule(const QByteArray& module);
    Result<void> setLanguage(const QByteArray& language);
    Result<void> setVoice(const QByteArray& name);
    Result<void> useDefaultVoice();

    Result<QStringList> modules();
    // The voices of the output module in use; listed once per module.
    Result<QList<SpeechdVoice>> voices();

    // Speaks SSML and gives the message's id, which its events carry.
    Result<size_t> say(const QByteArray& ssml);
    // Ends the message being spoken and drops any queued behind it.
    Result<void> cancel();

private:
    struct Settings {
        std::optional<int> rate, pitch, volume;
        std::optional<QByteArray> module, language, voice;
    };

    Result<SPDConnection*> connection();
    Result<void> applySettings(SPDConnection* connection);
    // Runs a request, which gives no value when the server refuses it. When the connection
    // turns out to have broken since the last request, it is opened again and the request
    // tried once more.
    template <typename T>
    Result<T> request(const std::function<std::optional<T>(SPDConnection*)>& send,
                      const QString& what);
    Result<void> command(const std::function<int(SPDConnection*)>& send, const QString& what);
    bool closeIfBroken();
    void close();

    EventSink m_sink;
    SPDConnection* m_connection = nullptr;
    size_t m_clientId = 0;
    QByteArray m_defaultVoiceType;
    Settings m_settings;
    std::optional<QList<SpeechdVoice>> m_voices;
};
