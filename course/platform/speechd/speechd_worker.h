#pragma once

#include "base/result.h"
#include "platform/speechd/speechd_session.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>

// Lives on a thread of its own, where speech-dispatcher's blocking calls may take their time
// (or hang) without holding up the user-interface thread. Requests come in as functions run
// in order on that thread; their answers go out as futures, and the events of the messages
// go out as the signal `event`, tagged with the utterance the caller gave the message.
class SpeechdWorker : public QObject {
    Q_OBJECT

public:
    SpeechdWorker();

    // Called from any thread. The future always gets an answer: a failure when the worker
    // goes away before running the function.
    template <typename T> QFuture<Result<T>> call(std::function<Result<T>(SpeechdWorker&)> work) {
        auto answer = std::make_shared<Answer<T>>();
        QFuture<Result<T>> future = answer->future();
        QMetaObject::invokeMethod(
            this, [this, answer, work = std::move(work)] { answer->give(work(*this)); },
            Qt::QueuedConnection);
        return future;
    }

    SpeechdSession& session() { return m_session; }
    // Speaks and remembers which utterance the message belongs to.
    Result<void> say(const QByteArray& ssml, quint64 utterance);
    Result<QList<EngineVoice>> engineVoices();

signals:
    void event(quint64 utterance, SpeechdEventKind kind, const QString& mark);

private:
    template <typename T> class Answer {
    public:
        Answer() { m_promise.start(); }
        ~Answer() {
            if (!m_given)
                give(Result<T>::fail(QStringLiteral("语音引擎已经关闭")));
        }
        QFuture<Result<T>> future() { return m_promise.future(); }
        void give(Result<T> result) {
            m_given = true;
            m_promise.addResult(std::move(result));
            m_promise.finish();
        }

    private:
        QPromise<Result<T>> m_promise;
        bool m_given = false;
    };

    void deliver(size_t message, SpeechdEventKind kind, const QString& mark);

    SpeechdSession m_session;
    std::optional<VariantGenders> m_genders;
    QHash<size_t, quint64> m_utterances; // message id → utterance
};
