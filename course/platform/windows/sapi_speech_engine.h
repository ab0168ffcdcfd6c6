#pragma once

#include "app_export.h"
#include "platform/speech_engine.h"
#include "platform/speech_markup.h"
#include "platform/windows/sapi_voice.h"

#include <memory>
#include <optional>

// The speech engine over SAPI 5. SAPI speaks without blocking and calls back on this
// object's thread, so everything stays on the user-interface thread.
class APP_EXPORT SapiSpeechEngine : public SpeechEngine {
    Q_OBJECT

public:
    explicit SapiSpeechEngine(QObject* parent = nullptr);
    ~SapiSpeechEngine() override;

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

    // The one engine this facility offers.
    static QString engineName() { return QStringLiteral("sapi"); }

private:
    // The latest speak request; events of other streams are dropped, so that the end of an
    // earlier request is never taken for the end of this one.
    struct Utterance {
        unsigned long stream = 0;
        QString text;
        std::optional<XmlWithOrigins> xml;
        bool silenced = false; // stopped or paused by the caller
    };

    Result<void> available() const;
    Result<void> voiceFor(const QString& language);
    Result<void> silence();
    void onWord(unsigned long stream, unsigned long position, unsigned long length);
    void onEnded(unsigned long stream);

    std::unique_ptr<sapi::Voice> m_voice;
    QString m_unavailable;
    double m_pitch = 1.0;
    QString m_language;
    Utterance m_utterance;
};
