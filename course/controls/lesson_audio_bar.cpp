#include "controls/lesson_audio_bar.h"

#include "platform/platform.h"
#include "recordings/audio_pack_service.h"
#include "speech/tts_service.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

QString audioTimeText(std::chrono::milliseconds duration) {
    const qint64 seconds = std::max<qint64>(0, duration.count() / 1000);
    const qint64 hours = seconds / 3600;
    const QLatin1Char zero('0');
    const QString minutesAndSeconds =
        u"%1:%2"_qs.arg((seconds % 3600) / 60, 2, 10, zero).arg(seconds % 60, 2, 10, zero);
    return hours >= 1 ? u"%1:"_qs.arg(hours) + minutesAndSeconds : minutesAndSeconds;
}

LessonAudioBarViewModel::LessonAudioBarViewModel(QObject* parent)
    : QObject(parent) {
    AudioPackService& store = AudioPackService::instance();
    connect(&store, &AudioPackService::changed, this, &LessonAudioBarViewModel::onStoreChanged);
    connect(&store, &AudioPackService::playbackFailed, this, [this](const QString& lessonId) {
        if (lessonId == m_lessonId)
            emit message(u"这份配音无法播放，可重新下载"_qs, u"重新下载"_qs);
    });
    connect(&store, &AudioPackService::positionChanged, this,
            &LessonAudioBarViewModel::timesChanged);
    connect(&store, &AudioPackService::durationChanged, this,
            &LessonAudioBarViewModel::timesChanged);
}

QString LessonAudioBarViewModel::modeKey(const QString& lessonId) {
    return u"wb_audio_mode_"_qs + lessonId;
}

void LessonAudioBarViewModel::setLessonId(const QString& lessonId) {
    if (lessonId == m_lessonId)
        return;
    m_lessonId = lessonId;
    emit lessonIdChanged();
}

void LessonAudioBarViewModel::componentComplete() {
    start();
}

void LessonAudioBarViewModel::start() {
    if (m_started)
        return;
    m_started = true;
    // Both on a later turn, as the screen is drawn first; a bar gone by then runs neither.
    QMetaObject::invokeMethod(this, &LessonAudioBarViewModel::restore, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &LessonAudioBarViewModel::probe, Qt::QueuedConnection);
}

void LessonAudioBarViewModel::restore() {
    const auto stored = Platform::preferences()->get<QString>(modeKey(m_lessonId));
    const QString value = stored ? stored.value().value_or(QString()) : QString();
    if (value == recordingMode || value == autoMode) {
        m_mode = value;
        m_chosen = true;
    }
    m_restored = true;
    emit modeChanged();
    resolveDefault();
}

void LessonAudioBarViewModel::probe() {
    AudioPackService& store = AudioPackService::instance();
    store.loadManifest();
    store.reloadDone();
    m_localPath = store.localPath(m_lessonId);
    m_downloading = store.downloadProgress(m_lessonId).has_value();
    emit panelChanged();
    resolveDefault();
}

// A download of this lesson that ends, whichever bar started it (an earlier screen of the
// same lesson too), may have brought its recording.
void LessonAudioBarViewModel::onStoreChanged() {
    const bool downloading = AudioPackService::instance().downloadProgress(m_lessonId).has_value();
    if (m_downloading && !downloading && !m_localPath)
        m_localPath = AudioPackService::instance().localPath(m_lessonId);
    m_downloading = downloading;
    emit panelChanged();
    emit timesChanged();
}

// A lesson with a recording and no choice of its own turns to the recording, unstored.
void LessonAudioBarViewModel::resolveDefault() {
    if (m_restored && !m_chosen && m_mode != recordingMode && m_localPath) {
        m_mode = recordingMode;
        emit modeChanged();
    }
}

void LessonAudioBarViewModel::setMode(const QString& mode) {
    if (mode != recordingMode && mode != autoMode)
        return;
    m_mode = mode;
    m_chosen = true;
    emit modeChanged();
    if (const auto written = Platform::preferences()->set(modeKey(m_lessonId), mode); !written)
        qWarning().noquote() << u"Audio mode not saved: "_qs + written.error();
    TtsService::instance().stopIf(m_lessonId);
    AudioPackService::instance().stopAll();
}

QString LessonAudioBarViewModel::panel() const {
    if (m_localPath)
        return u"player"_qs;
    if (AudioPackService::instance().downloadProgress(m_lessonId))
        return u"downloading"_qs;
    return u"offer"_qs;
}

double LessonAudioBarViewModel::downloadFraction() const {
    return AudioPackService::instance().downloadProgress(m_lessonId).value_or(0.0);
}

bool LessonAudioBarViewModel::available() const {
    return AudioPackService::instance().isAvailable(m_lessonId);
}

bool LessonAudioBarViewModel::playing() const {
    const AudioPackService& store = AudioPackService::instance();
    return store.currentLesson() == m_lessonId && store.isPlaying();
}

QString LessonAudioBarViewModel::positionText() const {
    return audioTimeText(AudioPackService::instance().position());
}

QString LessonAudioBarViewModel::durationText() const {
    return audioTimeText(AudioPackService::instance().duration());
}

double LessonAudioBarViewModel::sliderValue() const {
    const AudioPackService& store = AudioPackService::instance();
    const qint64 duration = store.duration().count();
    if (duration < 1)
        return 0.0;
    return double(std::clamp<qint64>(store.position().count(), 0, duration)) / double(duration);
}

bool LessonAudioBarViewModel::sliderEnabled() const {
    return AudioPackService::instance().duration().count() >= 1;
}

void LessonAudioBarViewModel::download() {
    runDownload(false);
}

void LessonAudioBarViewModel::downloadAgain() {
    m_localPath.reset();
    runDownload(true);
}

QCoro::Task<> LessonAudioBarViewModel::runDownload(bool again) {
    QPointer<LessonAudioBarViewModel> self(this);
    const QString lessonId = m_lessonId;
    AudioPackService& store = AudioPackService::instance();
    std::optional<QString> failure;
    // Each request awaited on its own line: co_await inside ?: is miscompiled by GCC 12.
    if (again)
        failure = co_await store.downloadAgain(lessonId);
    else
        failure = co_await store.download(lessonId);
    if (!self)
        co_return;
    m_localPath = AudioPackService::instance().localPath(lessonId);
    emit panelChanged();
    if (failure)
        emit message(*failure, {});
}

void LessonAudioBarViewModel::playPause() {
    AudioPackService::instance().playPause(m_lessonId);
}

void LessonAudioBarViewModel::stop() {
    AudioPackService::instance().stopAll();
}

void LessonAudioBarViewModel::seekTo(double value) {
    const qint64 duration = AudioPackService::instance().duration().count();
    if (duration < 1)
        return;
    // llround rounds halves away from zero.
    AudioPackService::instance().seek(std::chrono::milliseconds(std::llround(value * duration)));
}
