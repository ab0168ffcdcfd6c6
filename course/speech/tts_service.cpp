#include "speech/tts_service.h"

#include "platform/platform.h"
#include "platform/voice_focus.h"
#include "speech/chunk_signal.h"
#include "speech/guarded.h"
#include "speech/tts_plan.h"

#include <QCoro/QCoroSignal>
#include <QDebug>

#include <algorithm>

namespace {
std::unique_ptr<TtsService>& instanceSlot() {
    static std::unique_ptr<TtsService> slot;
    return slot;
}

double clampRate(double rate) {
    return std::clamp(rate, TtsService::minRate, TtsService::maxRate);
}
} // namespace

TtsService::TtsService(std::shared_ptr<SpeechEngine> engine,
                       std::shared_ptr<PreferencesStore> prefs, TtsTimeouts timeouts)
    : m_engine(std::move(engine))
    , m_prefs(std::move(prefs))
    , m_timeouts(timeouts) {
    // A recording that starts silences the reading, whether it runs or still prepares.
    connect(&VoiceFocus::instance(), &VoiceFocus::claimed, this, [this](VoiceFocus::Voice voice) {
        if (voice != VoiceFocus::Voice::speech && (m_owner || m_startingOwner))
            stop();
    });
}

TtsService::~TtsService() = default;

TtsService& TtsService::instance() {
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<TtsService>(Platform::speechEngine(), Platform::preferences());
    return *slot;
}

void TtsService::setInstance(std::unique_ptr<TtsService> service) {
    instanceSlot() = std::move(service);
}

void TtsService::readPreferences() {
    const auto rate = m_prefs->get<double>(u"tts_rate"_qs);
    const auto voice = m_prefs->get<QString>(u"tts_voice"_qs);
    const auto pitch = m_prefs->get<double>(u"tts_pitch"_qs);
    // Each key is read on its own, so one bad value keeps the others.
    for (const QString* error : {rate ? nullptr : &rate.error(), voice ? nullptr : &voice.error(),
                                 pitch ? nullptr : &pitch.error()}) {
        if (error)
            qDebug().noquote() << "TTS prefs failed: " + *error;
    }
    if (rate)
        m_rate = clampRate(rate.value().value_or(defaultRate));
    if (voice)
        m_voiceName = voice.value().value_or(QString());
    if (pitch)
        m_pitch = pitch.value().value_or(1.0);
    m_rateLoaded = true;
}

// One preparation under way; a start that comes meanwhile waits for its outcome.
class PreparationRun : public QObject {
    Q_OBJECT
public:
    std::optional<QString> outcome;
signals:
    void ended();
};

QCoro::Task<std::optional<QString>> TtsService::prepare() {
    if (m_prepared)
        co_return std::nullopt;
    if (const QSharedPointer<PreparationRun> running = m_preparation) {
        co_await qCoro(running.data(), &PreparationRun::ended);
        co_return running->outcome;
    }
    const auto run = QSharedPointer<PreparationRun>::create();
    m_preparation = run;
    QPointer<TtsService> self(this);
    run->outcome = co_await prepareEngine();
    // A reinit meanwhile forgot this run: the next reading probes the engine afresh.
    if (self && m_preparation == run) {
        m_preparation.reset();
        m_prepared = !run->outcome;
    }
    emit run->ended();
    co_return run->outcome;
}

QCoro::Task<std::optional<QString>> TtsService::prepareEngine() {
    QPointer<TtsService> self(this);
    m_lastError.reset();
    readPreferences();

    const auto limit = m_timeouts.prepareCall;
    co_await guarded(m_engine->setSpeakReturnsAtOnce(), limit);
    co_await guarded(m_engine->setRate(m_rate), limit);
    co_await guarded(m_engine->setVolume(1.0), limit);
    co_await guarded(m_engine->setPitch(m_pitch), limit);
    if (!self)
        co_return std::nullopt;
    installHandlers();

    std::optional<QString> language = co_await pickChinese();
    if (!language && self) {
        if (const auto other = co_await findGoogleEngine(); other && self) {
            co_await guarded(m_engine->setEngine(*other), limit);
            if (self)
                language = co_await pickChinese();
        }
    }
    if (language && self) {
        co_await guarded(m_engine->setLanguage(*language), limit);
        if (self)
            co_await probeVoices();
    }
    if (!self)
        co_return std::nullopt;

    if (const auto voice = voiceByName(m_voiceName)) {
        // The stored voice again; its name is in the store already.
        co_await guarded(m_engine->setVoice(voice->name, voice->locale), m_timeouts.voiceCall);
        if (!self)
            co_return std::nullopt;
    }
    if (m_voices.isEmpty())
        co_return u"没有找到可用的中文语音，请先在系统里安装中文语音再朗读。"_qs;
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TtsService::pickChinese() {
    const auto listed = co_await guarded(m_engine->languages(), m_timeouts.prepareCall);
    if (!listed || listed->isEmpty())
        co_return u"zh-CN"_qs;
    for (const QString& language : *listed) {
        const QString lower = language.toLower();
        if (lower.startsWith(u"zh"_qs) || lower.startsWith(u"cmn"_qs) ||
            lower.contains(u"chinese"_qs) || lower.contains(u"mandarin"_qs))
            co_return language;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TtsService::findGoogleEngine() {
    const auto engines = co_await guarded(m_engine->engines(), m_timeouts.prepareCall);
    if (!engines)
        co_return std::nullopt;
    for (const EngineInfo& engine : *engines) {
        if (engine.name.contains(u"google"_qs))
            co_return engine.name;
    }
    co_return std::nullopt;
}

QCoro::Task<> TtsService::probeVoices() {
    QPointer<TtsService> self(this);
    m_voices.clear();
    const auto listed = co_await guarded(m_engine->voices(), m_timeouts.voiceCall);
    if (!self || !listed)
        co_return;
    m_voices = chineseVoicesOf(*listed);
    qDebug().noquote() << u"TTS zh voices: "_qs + QString::number(m_voices.size());
}

std::optional<TtsVoice> TtsService::voiceByName(const QString& name) const {
    const auto found = std::find_if(m_voices.begin(), m_voices.end(),
                                    [&](const TtsVoice& voice) { return voice.name == name; });
    if (found == m_voices.end())
        return std::nullopt;
    return *found;
}

QCoro::Task<> TtsService::setVoice(std::optional<TtsVoice> voice) {
    QPointer<TtsService> self(this);
    m_voiceName = voice ? voice->name : QString();
    const QString name = m_voiceName;
    // Each request awaited on its own line: co_await inside ?: is miscompiled by GCC 12.
    Result<void> selected;
    if (voice)
        selected = co_await m_engine->setVoice(voice->name, voice->locale);
    else
        selected = co_await m_engine->useDefaultVoice();
    if (!self)
        co_return;
    if (!selected) {
        qDebug().noquote() << u"TTS setVoice failed: "_qs + selected.error();
        co_return;
    }
    if (const auto stored = m_prefs->set(u"tts_voice"_qs, name); !stored)
        qDebug().noquote() << u"TTS setVoice failed: "_qs + stored.error();
}

QCoro::Task<Result<void>> TtsService::setRate(double rate) {
    QPointer<TtsService> self(this);
    m_rate = clampRate(rate);
    m_rateLoaded = true;
    const double applied = m_rate;
    if (m_prepared) {
        const Result<void> handed = co_await m_engine->setRate(applied);
        if (!handed || !self)
            co_return handed;
    }
    if (const auto stored = m_prefs->set(u"tts_rate"_qs, applied); !stored)
        qDebug().noquote() << u"TTS save rate failed: "_qs + stored.error();
    co_return Result<void>::ok();
}

QCoro::Task<> TtsService::setGenderPitch(QString gender) {
    QPointer<TtsService> self(this);
    m_pitch = gender == u"male"_qs ? 0.85 : gender == u"female"_qs ? 1.1 : 1.0;
    const double pitch = m_pitch;
    auto stored = m_prefs->set(u"tts_gender"_qs, gender);
    if (stored)
        stored = m_prefs->set(u"tts_pitch"_qs, pitch);
    if (!stored)
        qDebug().noquote() << u"TTS save pitch failed: "_qs + stored.error();
    if (m_prepared) {
        if (const Result<void> handed = co_await m_engine->setPitch(pitch); !handed && self)
            qDebug().noquote() << u"TTS setPitch failed: "_qs + handed.error();
    }
}

QList<TtsVoice> TtsService::chineseVoices() const {
    QList<TtsVoice> chinese;
    std::copy_if(m_voices.begin(), m_voices.end(), std::back_inserter(chinese),
                 [](const TtsVoice& voice) { return langKeyOf(voice.locale.toLower()); });
    return chinese;
}

double TtsService::rateInForce() const {
    if (m_rateLoaded)
        return m_rate;
    const auto stored = m_prefs->get<double>(u"tts_rate"_qs);
    return stored ? clampRate(stored.value().value_or(defaultRate)) : m_rate;
}

QStringList TtsService::planChunks(const QString& text) {
    return tts::planChunks(text);
}

#include "tts_service.moc"
