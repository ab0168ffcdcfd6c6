#include "platform/windows/sapi_speech_engine.h"

#include "platform/speech_scales.h"

namespace {

Result<void> resultOf(const sapi::Outcome& outcome, const QString& what) {
    if (outcome.ok())
        return Result<void>::ok();
    return Result<void>::fail(
        QStringLiteral("SAPI 没有接受%1：%2").arg(what, QString::fromStdWString(outcome.message)));
}

// "zh-CN" speaks "zh-CN" and "zh"; case and the separator do not matter.
bool speaks(const QString& voiceLocale, const QString& language) {
    const auto normal = [](QString text) { return text.toLower().replace(u'_', u'-'); };
    const QString locale = normal(voiceLocale);
    const QString wanted = normal(language);
    return !wanted.isEmpty() && (locale == wanted || locale.startsWith(wanted + u'-'));
}

EngineVoice engineVoiceOf(const sapi::VoiceToken& token) {
    return {QString::fromStdWString(token.name), QString::fromStdWString(token.id),
            QString::fromStdWString(token.language), QString::fromStdWString(token.gender)};
}

} // namespace

SapiSpeechEngine::SapiSpeechEngine(QObject* parent)
    : SpeechEngine(parent) {
    // SAPI calls back from this thread's message loop, and no more once the voice is gone.
    sapi::VoiceEvents events;
    events.word = [this](unsigned long stream, unsigned long position, unsigned long length) {
        onWord(stream, position, length);
    };
    events.ended = [this](unsigned long stream) { onEnded(stream); };
    sapi::Outcome outcome;
    m_voice = sapi::Voice::create(std::move(events), &outcome);
    if (!m_voice)
        m_unavailable = QStringLiteral("SAPI 语音引擎无法启动：%1")
                            .arg(QString::fromStdWString(outcome.message));
}

SapiSpeechEngine::~SapiSpeechEngine() = default;

Result<void> SapiSpeechEngine::available() const {
    return m_voice ? Result<void>::ok() : Result<void>::fail(m_unavailable);
}

QCoro::Task<Result<void>> SapiSpeechEngine::setSpeakReturnsAtOnce() {
    // Every request is spoken asynchronously.
    co_return available();
}

QCoro::Task<Result<void>> SapiSpeechEngine::setRate(double rate) {
    if (const auto ready = available(); !ready)
        co_return ready;
    co_return resultOf(m_voice->setRate(speech_scales::sapiRate(rate)), QStringLiteral("语速"));
}

QCoro::Task<Result<void>> SapiSpeechEngine::setPitch(double pitch) {
    // SAPI takes the pitch as markup around each text.
    m_pitch = pitch;
    co_return available();
}

QCoro::Task<Result<void>> SapiSpeechEngine::setVolume(double volume) {
    if (const auto ready = available(); !ready)
        co_return ready;
    co_return resultOf(m_voice->setVolume(speech_scales::sapiVolume(volume)),
                       QStringLiteral("音量"));
}

QCoro::Task<Result<QStringList>> SapiSpeechEngine::languages() {
    const auto listed = co_await voices();
    if (!listed)
        co_return Result<QStringList>::fail(listed.error());
    QStringList languages;
    for (const EngineVoice& voice : listed.value()) {
        if (!voice.locale.isEmpty() && !languages.contains(voice.locale))
            languages.append(voice.locale);
    }
    co_return Result<QStringList>::ok(languages);
}

QCoro::Task<Result<QList<EngineInfo>>> SapiSpeechEngine::engines() {
    if (const auto ready = available(); !ready)
        co_return Result<QList<EngineInfo>>::fail(ready.error());
    co_return Result<QList<EngineInfo>>::ok({EngineInfo{engineName()}});
}

QCoro::Task<Result<void>> SapiSpeechEngine::setEngine(QString name) {
    if (const auto ready = available(); !ready)
        co_return ready;
    if (name != engineName())
        co_return Result<void>::fail(QStringLiteral("没有语音引擎 %1").arg(name));
    co_return Result<void>::ok();
}

QCoro::Task<Result<void>> SapiSpeechEngine::setLanguage(QString language) {
    if (const auto ready = available(); !ready)
        co_return ready;
    m_language = language;
    sapi::Outcome outcome;
    const sapi::VoiceToken current = m_voice->currentVoice(&outcome);
    if (outcome.ok() && speaks(QString::fromStdWString(current.language), language))
        co_return Result<void>::ok();
    // SAPI has no language of its own: a voice that speaks it stands for it.
    co_return voiceFor(language);
}

Result<void> SapiSpeechEngine::voiceFor(const QString& language) {
    sapi::Outcome outcome;
    const std::vector<sapi::VoiceToken> tokens = m_voice->voices(&outcome);
    if (!outcome.ok())
        return resultOf(outcome, QStringLiteral("列出语音的请求"));
    for (const sapi::VoiceToken& token : tokens) {
        if (speaks(QString::fromStdWString(token.language), language))
            return resultOf(m_voice->selectVoice(token.id), QString::fromStdWString(token.name));
    }
    return Result<void>::fail(QStringLiteral("SAPI 没有 %1 的语音").arg(language));
}

QCoro::Task<Result<QList<EngineVoice>>> SapiSpeechEngine::voices() {
    if (const auto ready = available(); !ready)
        co_return Result<QList<EngineVoice>>::fail(ready.error());
    sapi::Outcome outcome;
    const std::vector<sapi::VoiceToken> tokens = m_voice->voices(&outcome);
    if (const auto listed = resultOf(outcome, QStringLiteral("列出语音的请求")); !listed)
        co_return Result<QList<EngineVoice>>::fail(listed.error());
    QList<EngineVoice> voices;
    for (const sapi::VoiceToken& token : tokens)
        voices.append(engineVoiceOf(token));
    co_return Result<QList<EngineVoice>>::ok(voices);
}

QCoro::Task<Result<void>> SapiSpeechEngine::setVoice(QString name, QString) {
    if (const auto ready = available(); !ready)
        co_return ready;
    sapi::Outcome outcome;
    for (const sapi::VoiceToken& token : m_voice->voices(&outcome)) {
        if (QString::fromStdWString(token.name) == name ||
            QString::fromStdWString(token.id) == name)
            co_return resultOf(m_voice->selectVoice(token.id), name);
    }
    co_return Result<void>::fail(QStringLiteral("SAPI 没有语音 %1").arg(name));
}

QCoro::Task<Result<void>> SapiSpeechEngine::useDefaultVoice() {
    if (const auto ready = available(); !ready)
        co_return ready;
    if (const auto chosen = resultOf(m_voice->selectDefaultVoice(), QStringLiteral("默认语音"));
        !chosen)
        co_return chosen;
    sapi::Outcome outcome;
    const sapi::VoiceToken standard = m_voice->currentVoice(&outcome);
    // The system's default voice may speak another language than the one set.
    if (m_language.isEmpty() ||
        (outcome.ok() && speaks(QString::fromStdWString(standard.language), m_language)))
        co_return Result<void>::ok();
    co_return voiceFor(m_language);
}

QCoro::Task<Result<void>> SapiSpeechEngine::speak(QString text) {
    if (const auto ready = available(); !ready)
        co_return ready;
    XmlWithOrigins xml(
        QStringLiteral("<pitch absmiddle=\"%1\">").arg(speech_scales::sapiPitch(m_pitch)), text,
        QStringLiteral("</pitch>"));
    unsigned long stream = 0;
    const sapi::Outcome outcome = m_voice->speak(xml.xml().toStdWString(), &stream);
    if (!outcome.ok()) {
        m_utterance = {};
        co_return resultOf(outcome, QStringLiteral("要朗读的文字"));
    }
    m_utterance = {stream, std::move(text), std::move(xml), false};
    co_return Result<void>::ok();
}

QCoro::Task<Result<void>> SapiSpeechEngine::stop() {
    co_return silence();
}

QCoro::Task<Result<void>> SapiSpeechEngine::pause() {
    // The caller resumes by speaking the rest again, so the utterance is dropped, not held.
    co_return silence();
}

Result<void> SapiSpeechEngine::silence() {
    if (const auto ready = available(); !ready)
        return ready;
    m_utterance.silenced = true;
    return resultOf(m_voice->stop(), QStringLiteral("停止朗读的请求"));
}

void SapiSpeechEngine::onWord(unsigned long stream, unsigned long position, unsigned long length) {
    if (stream != m_utterance.stream || m_utterance.silenced || !m_utterance.xml)
        return;
    const WordSpan word = m_utterance.xml->originalSpan(int(position), int(length));
    if (word.end > word.start)
        emit progress(m_utterance.text, word.start, word.end,
                      m_utterance.text.mid(word.start, word.end - word.start));
}

void SapiSpeechEngine::onEnded(unsigned long stream) {
    if (stream != m_utterance.stream || !m_utterance.xml)
        return;
    const bool silenced = m_utterance.silenced;
    // A stream ends once; nothing more belongs to it.
    m_utterance.xml.reset();
    if (silenced)
        emit cancelled();
    else
        emit completed();
}
