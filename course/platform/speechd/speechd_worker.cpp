#include "platform/speechd/speechd_worker.h"

SpeechdWorker::SpeechdWorker()
    : m_session([this](size_t message, SpeechdEventKind kind, QByteArray mark) {
        // On libspeechd's thread: hand the event to this worker's thread, where the
        // message ids are known.
        QMetaObject::invokeMethod(
            this,
            [this, message, kind, mark = QString::fromUtf8(mark)] { deliver(message, kind, mark); },
            Qt::QueuedConnection);
    }) {}

Result<void> SpeechdWorker::say(const QByteArray& ssml, quint64 utterance) {
    const auto message = m_session.say(ssml);
    if (!message)
        return Result<void>::fail(message.error());
    // The message's events queue up behind this call, so they find it here.
    m_utterances.insert(message.value(), utterance);
    return Result<void>::ok();
}

Result<QList<EngineVoice>> SpeechdWorker::engineVoices() {
    const auto voices = m_session.voices();
    if (!voices)
        return Result<QList<EngineVoice>>::fail(voices.error());
    if (!m_genders)
        m_genders = installedVariantGenders();
    QList<EngineVoice> described;
    described.reserve(voices.value().size());
    for (const SpeechdVoice& voice : voices.value())
        described.append(engineVoiceOf(voice, *m_genders));
    return Result<QList<EngineVoice>>::ok(described);
}

void SpeechdWorker::deliver(size_t message, SpeechdEventKind kind, const QString& mark) {
    const auto found = m_utterances.constFind(message);
    if (found == m_utterances.cend())
        return;
    const quint64 utterance = found.value();
    if (kind == SpeechdEventKind::End || kind == SpeechdEventKind::Cancel)
        m_utterances.erase(found);
    emit event(utterance, kind, mark);
}
