#include "platform/speechd/speechd_session.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

// libspeechd's callbacks carry no user data, only the client id of the connection, so the
// sessions are found through it.
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}
std::unordered_map<size_t, const SpeechdSession::EventSink*>& registry() {
    static std::unordered_map<size_t, const SpeechdSession::EventSink*> sinks;
    return sinks;
}

void dispatch(size_t client, size_t message, SpeechdEventKind kind, const char* mark) {
    std::lock_guard lock(registryMutex());
    const auto found = registry().find(client);
    if (found != registry().end())
        (*found->second)(message, kind, QByteArray(mark));
}

void onEvent(size_t message, size_t client, SPDNotificationType type) {
    switch (type) {
    case SPD_EVENT_BEGIN:
        dispatch(client, message, SpeechdEventKind::Begin, nullptr);
        break;
    case SPD_EVENT_END:
        dispatch(client, message, SpeechdEventKind::End, nullptr);
        break;
    case SPD_EVENT_CANCEL:
        dispatch(client, message, SpeechdEventKind::Cancel, nullptr);
        break;
    default:
        break;
    }
}

void onMark(size_t message, size_t client, SPDNotificationType, char* mark) {
    dispatch(client, message, SpeechdEventKind::Mark, mark);
}

// The value of a one-line reply such as "251-MALE1\r\n251 OK GET RETURNED".
QByteArray replyValue(SPDConnection* connection, const char* command) {
    char* reply = nullptr;
    if (spd_execute_command_with_reply(connection, command, &reply) != 0 || !reply) {
        std::free(reply);
        return {};
    }
    const QByteArray text(reply);
    std::free(reply);
    if (text.size() < 4 || text[3] != '-')
        return {};
    return text.mid(4, text.indexOf('\n') - 4).trimmed();
}

QString refused(const QString& what) {
    return QStringLiteral("speech-dispatcher 没有接受%1").arg(what);
}

} // namespace

SpeechdSession::SpeechdSession(EventSink sink)
    : m_sink(std::move(sink)) {}

SpeechdSession::~SpeechdSession() {
    close();
}

Result<SPDConnection*> SpeechdSession::connection() {
    if (m_connection)
        return Result<SPDConnection*>::ok(m_connection);
    char* error = nullptr;
    SPDConnection* opened =
        spd_open2("qinghe", "reader", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (!opened) {
        const QString detail = error ? QString::fromUtf8(error) : QStringLiteral("没有应答");
        std::free(error);
        return Result<SPDConnection*>::fail(
            QStringLiteral("连接不上语音服务 speech-dispatcher：%1").arg(detail.trimmed()));
    }
    const int client = spd_get_client_id(opened);
    if (client < 0) {
        spd_close(opened);
        return Result<SPDConnection*>::fail(refused(QStringLiteral("这个连接")));
    }
    opened->callback_begin = onEvent;
    opened->callback_end = onEvent;
    opened->callback_cancel = onEvent;
    opened->callback_im = onMark;
    {
        std::lock_guard lock(registryMutex());
        registry()[size_t(client)] = &m_sink;
    }
    m_connection = opened;
    m_clientId = size_t(client);
    if (const auto applied = applySettings(opened); !applied) {
        close();
        return Result<SPDConnection*>::fail(applied.error());
    }
    return Result<SPDConnection*>::ok(opened);
}

Result<void> SpeechdSession::applySettings(SPDConnection* c) {
    const auto ok = [](int rc) { return rc == 0; };
    if (!ok(spd_set_notification_on(c, SPD_BEGIN)) || !ok(spd_set_notification_on(c, SPD_END)) ||
        !ok(spd_set_notification_on(c, SPD_CANCEL)) ||
        !ok(spd_set_notification_on(c, SPD_INDEX_MARKS)) ||
        !ok(spd_set_data_mode(c, SPD_DATA_SSML)))
        return Result<void>::fail(refused(QStringLiteral("事件和 SSML 设置")));
    // What the server chooses for a new connection, before any voice is set.
    m_defaultVoiceType = replyValue(c, "GET VOICE_TYPE");
    const Settings& s = m_settings;
    if ((s.module && !ok(spd_set_output_module(c, s.module->constData()))) ||
        (s.language && !ok(spd_set_language(c, s.language->constData()))) ||
        (s.voice && !ok(spd_set_synthesis_voice(c, s.voice->constData()))) ||
        (s.rate && !ok(spd_set_voice_rate(c, *s.rate))) ||
        (s.pitch && !ok(spd_set_voice_pitch(c, *s.pitch))) ||
        (s.volume && !ok(spd_set_volume(c, *s.volume))))
        return Result<void>::fail(refused(QStringLiteral("之前的语音设置")));
    return Result<void>::ok();
}

template <typename T>
Result<T> SpeechdSession::request(const std::function<std::optional<T>(SPDConnection*)>& send,
                                  const QString& what) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto c = connection();
        if (!c)
            return Result<T>::fail(c.error());
        if (std::optional<T> answer = send(c.value()))
            return Result<T>::ok(std::move(*answer));
        if (!closeIfBroken())
            break;
    }
    return Result<T>::fail(refused(what));
}

Result<void> SpeechdSession::command(const std::function<int(SPDConnection*)>& send,
                                     const QString& what) {
    const auto done = request<bool>(
        [&send](SPDConnection* c) { return send(c) == 0 ? std::optional(true) : std::nullopt; },
        what);
    return done ? Result<void>::ok() : Result<void>::fail(done.error());
}

bool SpeechdSession::closeIfBroken() {
    // A refused request leaves a live connection open; on a broken one this fails too.
    if (!m_connection || !replyValue(m_connection, "GET OUTPUT_MODULE").isNull())
        return false;
    close();
    return true;
}

void SpeechdSession::close() {
    if (!m_connection)
        return;
    {
        std::lock_guard lock(registryMutex());
        registry().erase(m_clientId);
    }
    spd_close(m_connection);
    m_connection = nullptr;
}

Result<void> SpeechdSession::setRate(int rate) {
    m_settings.rate = rate;
    return command([rate](SPDConnection* c) { return spd_set_voice_rate(c, rate); },
                   QStringLiteral("语速"));
}

Result<void> SpeechdSession::setPitch(int pitch) {
    m_settings.pitch = pitch;
    return command([pitch](SPDConnection* c) { return spd_set_voice_pitch(c, pitch); },
                   QStringLiteral("音调"));
}

Result<void> SpeechdSession::setVolume(int volume) {
    m_settings.volume = volume;
    return command([volume](SPDConnection* c) { return spd_set_volume(c, volume); },
                   QStringLiteral("音量"));
}

Result<void> SpeechdSession::setModule(const QByteArray& module) {
    m_settings.module = module;
    m_voices.reset();
    return command(
        [module](SPDConnection* c) { return spd_set_output_module(c, module.constData()); },
        QStringLiteral("语音引擎 %1").arg(QString::fromUtf8(module)));
}

Result<void> SpeechdSession::setLanguage(const QByteArray& language) {
    m_settings.language = language;
    return command(
        [language](SPDConnection* c) { return spd_set_language(c, language.constData()); },
        QStringLiteral("语言 %1").arg(QString::fromUtf8(language)));
}

Result<void> SpeechdSession::setVoice(const QByteArray& name) {
    m_settings.voice = name;
    return command(
        [name](SPDConnection* c) { return spd_set_synthesis_voice(c, name.constData()); },
        QStringLiteral("语音 %1").arg(QString::fromUtf8(name)));
}

Result<void> SpeechdSession::useDefaultVoice() {
    m_settings.voice.reset();
    // Setting a voice type drops the synthesis voice; the type a new connection starts with
    // is the server's default.
    return command(
        [this](SPDConnection* c) {
            const QByteArray type = m_defaultVoiceType.isEmpty() ? "MALE1" : m_defaultVoiceType;
            return spd_execute_command(c, ("SET SELF VOICE_TYPE " + type).constData());
        },
        QStringLiteral("默认语音"));
}

Result<QStringList> SpeechdSession::modules() {
    return request<QStringList>(
        [](SPDConnection* c) -> std::optional<QStringList> {
            char** list = spd_list_modules(c);
            if (!list)
                return std::nullopt;
            QStringList modules;
            for (char** module = list; *module; ++module)
                modules.append(QString::fromUtf8(*module));
            free_spd_modules(list);
            return modules;
        },
        QStringLiteral("列出语音引擎的请求"));
}

Result<QList<SpeechdVoice>> SpeechdSession::voices() {
    if (!m_voices) {
        // The raw reply parsed here takes a fifth of the time spd_list_synthesis_voices needs
        // for espeak-ng's thirteen thousand voices.
        const auto listed = request<QList<SpeechdVoice>>(
            [](SPDConnection* c) -> std::optional<QList<SpeechdVoice>> {
                char* reply = nullptr;
                const int rc = spd_execute_command_with_reply(c, "LIST SYNTHESIS_VOICES", &reply);
                const QByteArray text(reply ? reply : "");
                std::free(reply);
                if (rc != 0)
                    return std::nullopt;
                return parseVoiceList(text);
            },
            QStringLiteral("列出语音的请求"));
        if (!listed)
            return listed;
        m_voices = listed.value();
    }
    return Result<QList<SpeechdVoice>>::ok(*m_voices);
}

Result<size_t> SpeechdSession::say(const QByteArray& ssml) {
    return request<size_t>(
        [&ssml](SPDConnection* c) -> std::optional<size_t> {
            const int message = spd_say(c, SPD_TEXT, ssml.constData());
            return message > 0 ? std::optional(size_t(message)) : std::nullopt;
        },
        QStringLiteral("要朗读的文字"));
}

Result<void> SpeechdSession::cancel() {
    return command([](SPDConnection* c) { return spd_cancel(c); },
                   QStringLiteral("停止朗读的请求"));
}
