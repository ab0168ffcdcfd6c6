#pragma once

#include "app_export.h"
#include "platform/speech_engine.h"
#include "platform/speech_markup.h"
#include "platform/speechd/speechd_session.h"

#include <QFuture>

class QThread;
class SpeechdWorker;

// The speech engine over speech-dispatcher. The library runs on a thread of its own;
// answers and events come back to this object's thread.
class APP_EXPORT SpeechdEngine : public SpeechEngine {
    Q_OBJECT

public:
    explicit SpeechdEngine(QObject* parent = nullptr);
    ~SpeechdEngine() override;

    QCoro::Task<Result<void>> setSpeakReturnsAtOnce() override;
    QCoro::Task<Result<void>> setRate(double rate) override;
    QCoro::Task<Result<void>> setPitch(double pitch) override;
    QCoro::Task<Result<void>> setVolume(double volume) override;

    QCoro::Task<Result<QStringList>> languages() override;
    QCoro::Task<Result<QList<EngineInfo>>> engines() override;
    QCoro::Task<Result<void>> setEngine(QString name) override;
    QCoro::Task<Result<void>> setLanguage(QString language) override;
    QCoro::Task<Result<QList<EngineVoice>>> voices() override;
    QCoro::Task<Result<void>> setVoice(QString name, QString locale) override;
    QCoro::Task<Result<void>> useDefaultVoice() override;

    QCoro::Task<Result<void>> speak(QString text) override;
    QCoro::Task<Result<void>> stop() override;
    QCoro::Task<Result<void>> pause() override;

private:
    // The utterance of the latest speak request; events of older ones are dropped, so a late
    // end or cancellation can never be taken for the end of a newer one.
    struct Utterance {
        quint64 id = 0;
        QString text;
        QList<WordSpan> words;
        bool silenced = false; // stopped or paused by the caller
    };

    template <typename T> QFuture<Result<T>> call(std::function<Result<T>(SpeechdWorker&)> work);
    QCoro::Task<Result<void>> silence();
    void onEvent(quint64 utterance, SpeechdEventKind kind, const QString& mark);

    QThread* m_thread;
    SpeechdWorker* m_worker;
    Utterance m_utterance;
};
