#pragma once

#include "app_export.h"
#include "base/result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// A voice as the engine describes it. `gender` is only what the engine itself knows
// ("female", "male", or empty); the speech service applies its naming rule on top.
struct EngineVoice {
    QString name; // may be empty when the engine gives only an identifier
    QString identifier;
    QString locale; // as the engine spells it, e.g. "zh-CN" or "cmn"
    QString gender;
};

// An installed engine the speech facility can switch to (an output module, a SAPI engine).
struct EngineInfo {
    QString name;
};

// The operating system's offline text-to-speech engine. Every request is answered later, on
// the user-interface thread, whatever thread the engine works on; events arrive on that
// thread as signals. A request that the engine refuses answers with an error.
class APP_EXPORT SpeechEngine : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Makes speak() answer as soon as the engine has taken the text; the end of the speech
    // is reported by completed().
    virtual QCoro::Task<Result<void>> setSpeakReturnsAtOnce() = 0;
    // Rate on a scale where 0.5 is the engine's normal pace and 0 and 1 its slowest and
    // fastest; pitch 1.0 is the voice's normal pitch; volume from 0 to 1.
    virtual QCoro::Task<Result<void>> setRate(double rate) = 0;
    virtual QCoro::Task<Result<void>> setPitch(double pitch) = 0;
    virtual QCoro::Task<Result<void>> setVolume(double volume) = 0;

    virtual QCoro::Task<Result<QStringList>> languages() = 0;
    virtual QCoro::Task<Result<QList<EngineInfo>>> engines() = 0;
    virtual QCoro::Task<Result<void>> setEngine(QString name) = 0;
    virtual QCoro::Task<Result<void>> setLanguage(QString language) = 0;
    virtual QCoro::Task<Result<QList<EngineVoice>>> voices() = 0;
    virtual QCoro::Task<Result<void>> setVoice(QString name, QString locale) = 0;
    // Goes back to the engine's default voice for the language set.
    virtual QCoro::Task<Result<void>> useDefaultVoice() = 0;

    virtual QCoro::Task<Result<void>> speak(QString text) = 0;
    virtual QCoro::Task<Result<void>> stop() = 0;
    // Silences the current utterance and drops it: the caller speaks the rest again to
    // resume, so nothing may stay queued behind a paused engine.
    virtual QCoro::Task<Result<void>> pause() = 0;

signals:
    void completed();
    void cancelled();
    void failed(const QString& message);
    // The word being spoken, as UTF-16 offsets into the text of the current speak request.
    void progress(const QString& text, int start, int end, const QString& word);
};

// The system's engine for this platform (speech-dispatcher on Linux, SAPI on Windows).
APP_EXPORT std::shared_ptr<SpeechEngine> createSystemSpeechEngine();
