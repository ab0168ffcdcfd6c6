#include "platform/speech_engine.h"

namespace {
// Stands in until the platform engines are wired: every request fails with a clear error.
class UnavailableSpeechEngine : public SpeechEngine {
public:
    QCoro::Task<Result<void>> setSpeakReturnsAtOnce() override { co_return failure(); }
    QCoro::Task<Result<void>> setRate(double) override { co_return failure(); }
    QCoro::Task<Result<void>> setPitch(double) override { co_return failure(); }
    QCoro::Task<Result<void>> setVolume(double) override { co_return failure(); }
    QCoro::Task<Result<QStringList>> languages() override {
        co_return Result<QStringList>::fail(reason());
    }
    QCoro::Task<Result<QList<EngineInfo>>> engines() override {
        co_return Result<QList<EngineInfo>>::fail(reason());
    }
    QCoro::Task<Result<void>> setEngine(QString) override { co_return failure(); }
    QCoro::Task<Result<void>> setLanguage(QString) override { co_return failure(); }
    QCoro::Task<Result<QList<EngineVoice>>> voices() override {
        co_return Result<QList<EngineVoice>>::fail(reason());
    }
    QCoro::Task<Result<void>> setVoice(QString, QString) override { co_return failure(); }
    QCoro::Task<Result<void>> useDefaultVoice() override { co_return failure(); }
    QCoro::Task<Result<void>> speak(QString) override { co_return failure(); }
    QCoro::Task<Result<void>> stop() override { co_return failure(); }
    QCoro::Task<Result<void>> pause() override { co_return failure(); }

private:
    static QString reason() { return QStringLiteral("no speech engine in this build"); }
    static Result<void> failure() { return Result<void>::fail(reason()); }
};
} // namespace

std::shared_ptr<SpeechEngine> createSystemSpeechEngine() {
    return std::make_shared<UnavailableSpeechEngine>();
}
