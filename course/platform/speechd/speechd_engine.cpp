#include "platform/speechd/speechd_engine.h"

#include "platform/speech_scales.h"
#include "platform/speechd/speechd_worker.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QThread>

namespace {

// Waits for the worker's answer. Only the future is touched after the wait, so a late answer
// is harmless even when the caller has given up or the engine is gone.
template <typename T> QCoro::Task<Result<T>> answer(QFuture<Result<T>> pending) {
    co_return co_await pending;
}

template <typename T> Result<void> withoutValue(const Result<T>& result) {
    return result ? Result<void>::ok() : Result<void>::fail(result.error());
}

} // namespace

SpeechdEngine::SpeechdEngine(QObject* parent)
    : SpeechEngine(parent)
    , m_thread(new QThread)
    , m_worker(new SpeechdWorker) {
    m_thread->setObjectName(QStringLiteral("speech-dispatcher"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &SpeechdWorker::event, this, &SpeechdEngine::onEvent, Qt::QueuedConnection);
    m_thread->start();
    // Listing espeak-ng's voices takes a good part of a second; start now so that the first
    // reading finds them ready.
    call<QList<EngineVoice>>([](SpeechdWorker& w) { return w.engineVoices(); });
}

SpeechdEngine::~SpeechdEngine() {
    m_thread->quit();
    // A call hanging in the library must not hold up whoever destroys the engine: the thread
    // and its worker are then left to end on their own.
    if (m_thread->wait(500))
        delete m_thread;
    else
        qWarning() << "speech-dispatcher thread still busy; leaving it behind";
}

template <typename T>
QFuture<Result<T>> SpeechdEngine::call(std::function<Result<T>(SpeechdWorker&)> work) {
    return m_worker->call<T>(std::move(work));
}

QCoro::Task<Result<void>> SpeechdEngine::setSpeakReturnsAtOnce() {
    // speech-dispatcher answers a message as soon as it is queued.
    co_return Result<void>::ok();
}

QCoro::Task<Result<void>> SpeechdEngine::setRate(double rate) {
    const int value = speech_scales::speechdRate(rate);
    return answer(call<void>([value](SpeechdWorker& w) { return w.session().setRate(value); }));
}

QCoro::Task<Result<void>> SpeechdEngine::setPitch(double pitch) {
    const int value = speech_scales::speechdPitch(pitch);
    return answer(call<void>([value](SpeechdWorker& w) { return w.session().setPitch(value); }));
}

QCoro::Task<Result<void>> SpeechdEngine::setVolume(double volume) {
    const int value = speech_scales::speechdVolume(volume);
    return answer(call<void>([value](SpeechdWorker& w) { return w.session().setVolume(value); }));
}

QCoro::Task<Result<QStringList>> SpeechdEngine::languages() {
    return answer(call<QStringList>([](SpeechdWorker& w) -> Result<QStringList> {
        const auto voices = w.session().voices();
        if (!voices)
            return Result<QStringList>::fail(voices.error());
        return Result<QStringList>::ok(languagesOf(voices.value()));
    }));
}

QCoro::Task<Result<QList<EngineInfo>>> SpeechdEngine::engines() {
    return answer(call<QList<EngineInfo>>([](SpeechdWorker& w) -> Result<QList<EngineInfo>> {
        const auto modules = w.session().modules();
        if (!modules)
            return Result<QList<EngineInfo>>::fail(modules.error());
        QList<EngineInfo> engines;
        for (const QString& module : modules.value())
            engines.append({module});
        return Result<QList<EngineInfo>>::ok(engines);
    }));
}

QCoro::Task<Result<void>> SpeechdEngine::setEngine(QString name) {
    return answer(call<void>(
        [module = name.toUtf8()](SpeechdWorker& w) { return w.session().setModule(module); }));
}

QCoro::Task<Result<void>> SpeechdEngine::setLanguage(QString language) {
    return answer(call<void>(
        [code = language.toUtf8()](SpeechdWorker& w) { return w.session().setLanguage(code); }));
}

QCoro::Task<Result<QList<EngineVoice>>> SpeechdEngine::voices() {
    return answer(call<QList<EngineVoice>>([](SpeechdWorker& w) { return w.engineVoices(); }));
}

QCoro::Task<Result<void>> SpeechdEngine::setVoice(QString name, QString) {
    // The name alone selects a voice; its language comes with it.
    return answer(call<void>(
        [voice = name.toUtf8()](SpeechdWorker& w) { return w.session().setVoice(voice); }));
}

QCoro::Task<Result<void>> SpeechdEngine::useDefaultVoice() {
    return answer(call<void>([](SpeechdWorker& w) { return w.session().useDefaultVoice(); }));
}

QCoro::Task<Result<void>> SpeechdEngine::speak(QString text) {
    MarkedSpeech marked = markWords(text);
    m_utterance = {m_utterance.id + 1, std::move(text), std::move(marked.words), false};
    return answer(call<void>([ssml = marked.ssml.toUtf8(), id = m_utterance.id](SpeechdWorker& w) {
        return w.say(ssml, id);
    }));
}

QCoro::Task<Result<void>> SpeechdEngine::stop() {
    return silence();
}

QCoro::Task<Result<void>> SpeechdEngine::pause() {
    // The caller resumes by speaking the rest again, so the utterance is cancelled, not held.
    return silence();
}

QCoro::Task<Result<void>> SpeechdEngine::silence() {
    m_utterance.silenced = true;
    return answer(call<void>([](SpeechdWorker& w) { return w.session().cancel(); }));
}

void SpeechdEngine::onEvent(quint64 utterance, SpeechdEventKind kind, const QString& mark) {
    if (utterance != m_utterance.id)
        return;
    switch (kind) {
    case SpeechdEventKind::Begin:
        break;
    case SpeechdEventKind::Mark:
        if (!m_utterance.silenced) {
            const WordSpan word = wordOfMark(m_utterance.words, mark);
            if (word.end > word.start)
                emit progress(m_utterance.text, word.start, word.end,
                              m_utterance.text.mid(word.start, word.end - word.start));
        }
        break;
    case SpeechdEventKind::End:
        // An utterance the caller silenced did not run to its end.
        if (m_utterance.silenced)
            emit cancelled();
        else
            emit completed();
        break;
    case SpeechdEventKind::Cancel:
        emit cancelled();
        break;
    }
}
