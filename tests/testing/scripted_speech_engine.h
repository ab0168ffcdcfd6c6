#pragma once

#include "platform/speech_engine.h"

#include <QCoro/QCoroTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>

// A speech engine driven by the test: it answers every request on a later turn of the
// event loop, records what it was asked, and reports the end of an utterance only when
// the test says so (or at once, with `autoComplete`).
class ScriptedSpeechEngine : public SpeechEngine {
    Q_OBJECT

public:
    // Answers; an absent answer is a refused request.
    std::optional<QStringList> languageList = QStringList{u"zh-CN"_qs};
    std::optional<QList<EngineInfo>> engineList = QList<EngineInfo>{};
    std::optional<QList<EngineVoice>> voiceList =
        QList<EngineVoice>{{u"Tingting"_qs, {}, u"zh-CN"_qs, u"female"_qs}};
    // Requests named here never answer, to exercise the time limits.
    QStringList hanging;
    // Requests named here wait until the test takes the name out again.
    QStringList held;
    // Requests named here are refused.
    QStringList refused;
    // Errors the next speak requests report instead of completing, in order ("" = none).
    QStringList speakErrors;
    bool autoComplete = false;

    QStringList calls;  // every request, as "name argument"
    QStringList spoken; // the texts of accepted speak requests

    // Requests still waiting when a test drops the engine end without touching it again.
    ~ScriptedSpeechEngine() override { *m_alive = false; }

    void complete() { emit completed(); }
    void reportProgress(int start) {
        emit progress(spoken.value(spoken.size() - 1), start, start + 1, {});
    }

    QCoro::Task<Result<void>> setSpeakReturnsAtOnce() override {
        return plain(u"setSpeakReturnsAtOnce"_qs);
    }
    QCoro::Task<Result<void>> setRate(double rate) override { return plain(u"setRate"_qs, rate); }
    QCoro::Task<Result<void>> setPitch(double pitch) override {
        return plain(u"setPitch"_qs, pitch);
    }
    QCoro::Task<Result<void>> setVolume(double volume) override {
        return plain(u"setVolume"_qs, volume);
    }
    QCoro::Task<Result<QStringList>> languages() override {
        return answer(u"languages"_qs, {}, languageList);
    }
    QCoro::Task<Result<QList<EngineInfo>>> engines() override {
        return answer(u"engines"_qs, {}, engineList);
    }
    QCoro::Task<Result<void>> setEngine(QString name) override {
        return plain(u"setEngine"_qs, name);
    }
    QCoro::Task<Result<void>> setLanguage(QString language) override {
        return plain(u"setLanguage"_qs, language);
    }
    QCoro::Task<Result<QList<EngineVoice>>> voices() override {
        return answer(u"voices"_qs, {}, voiceList);
    }
    QCoro::Task<Result<void>> setVoice(QString name, QString) override {
        return plain(u"setVoice"_qs, name);
    }
    QCoro::Task<Result<void>> useDefaultVoice() override { return plain(u"useDefaultVoice"_qs); }
    QCoro::Task<Result<void>> speak(QString text) override;
    QCoro::Task<Result<void>> stop() override { return plain(u"stop"_qs); }
    QCoro::Task<Result<void>> pause() override { return plain(u"pause"_qs); }

    int count(const QString& request) const {
        return int(calls.filter(QRegularExpression(u"^"_qs + request + u"\\b"_qs)).size());
    }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    QCoro::Task<> whileHeld(QString request, std::shared_ptr<bool> alive) {
        while (*alive && held.contains(request))
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
    template <typename T>
    QCoro::Task<Result<T>> answer(QString request, QVariant argument, std::optional<T> value) {
        calls.append((request + u" "_qs + argument.toString()).trimmed());
        const bool hangs = hanging.contains(request);
        const bool refuses = refused.contains(request) || !value;
        const auto alive = m_alive;
        co_await QCoro::sleepFor(hangs ? std::chrono::hours(1) : std::chrono::milliseconds(1));
        if (*alive)
            co_await whileHeld(request, alive);
        if (refuses || !*alive)
            co_return Result<T>::fail(request + u" refused"_qs);
        co_return Result<T>::ok(*value);
    }
    QCoro::Task<Result<void>> plain(QString request, QVariant argument = {}) {
        calls.append((request + u" "_qs + argument.toString()).trimmed());
        const bool hangs = hanging.contains(request);
        const bool refuses = refused.contains(request);
        const auto alive = m_alive;
        co_await QCoro::sleepFor(hangs ? std::chrono::hours(1) : std::chrono::milliseconds(1));
        if (*alive)
            co_await whileHeld(request, alive);
        if (refuses || !*alive)
            co_return Result<void>::fail(request + u" refused"_qs);
        co_return Result<void>::ok();
    }
};

inline QCoro::Task<Result<void>> ScriptedSpeechEngine::speak(QString text) {
    const auto alive = m_alive;
    Result<void> accepted = co_await plain(u"speak"_qs, text);
    if (!accepted || !*alive)
        co_return accepted;
    spoken.append(text);
    const QString error = speakErrors.isEmpty() ? QString() : speakErrors.takeFirst();
    if (!error.isEmpty() || autoComplete) {
        // The engine reports on its own, after having taken the request.
        QTimer::singleShot(1, this, [this, error] {
            if (error.isEmpty())
                emit completed();
            else
                emit failed(error);
        });
    }
    co_return accepted;
}
