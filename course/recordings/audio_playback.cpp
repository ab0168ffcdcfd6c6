#include "recordings/audio_pack_service.h"

#include "platform/voice_focus.h"

#include <QDebug>

#include <utility>

// The one player of all recordings: which lesson it holds, its position and duration.

AudioPlayer& AudioPackService::player() {
    if (!m_player)
        m_player = m_deps.makePlayer();
    return *m_player;
}

void AudioPackService::bindPlayer() {
    if (m_hooksBound)
        return;
    m_hooksBound = true;
    AudioPlayer& bound = player();
    // Events of a recording that is no longer current (stopped, ended) change nothing.
    connect(&bound, &AudioPlayer::durationChanged, this, [this](std::chrono::milliseconds d) {
        if (!m_current)
            return;
        setDuration(d);
        emit changed();
    });
    connect(&bound, &AudioPlayer::positionChanged, this, [this](std::chrono::milliseconds p) {
        if (m_current)
            setPosition(p);
    });
    connect(&bound, &AudioPlayer::reachedEnd, this, [this] {
        if (!m_current)
            return;
        setPosition(m_duration);
        m_current.reset();
        emit changed();
    });
    connect(&bound, &AudioPlayer::stateChanged, this, [this] { emit changed(); });
    connect(&bound, &AudioPlayer::failed, this, [this](const QString& error) {
        qWarning().noquote() << u"配音播放失败："_qs + error;
        // The player has stopped by itself; a new press starts the file afresh.
        const std::optional<QString> failed = std::exchange(m_current, std::nullopt);
        setPosition(std::chrono::milliseconds(0));
        setDuration(std::chrono::milliseconds(0));
        emit changed();
        if (failed)
            emit playbackFailed(*failed);
    });
}

void AudioPackService::playPause(const QString& lessonId) {
    bindPlayer();
    const auto path = localPath(lessonId);
    if (!path)
        return;
    if (m_current == lessonId && player().state() == AudioPlayerState::playing) {
        player().pause();
    } else if (m_current == lessonId && player().state() == AudioPlayerState::paused) {
        VoiceFocus::instance().claim(VoiceFocus::Voice::recording);
        player().resume();
    } else {
        VoiceFocus::instance().claim(VoiceFocus::Voice::recording);
        player().stop();
        m_current = lessonId;
        setPosition(std::chrono::milliseconds(0));
        setDuration(std::chrono::milliseconds(0));
        emit changed();
        player().play(*path);
    }
    emit changed();
}

QCoro::Task<std::optional<QString>> AudioPackService::downloadAgain(QString lessonId) {
    remove(lessonId);
    co_return co_await download(lessonId);
}

void AudioPackService::stopAll() {
    if (m_player)
        m_player->stop();
    m_current.reset();
    setPosition(std::chrono::milliseconds(0));
    setDuration(std::chrono::milliseconds(0));
    emit changed();
}

void AudioPackService::seek(std::chrono::milliseconds position) {
    if (m_player)
        m_player->seek(position);
}

bool AudioPackService::isPlaying() const {
    return m_player && m_player->state() == AudioPlayerState::playing;
}

void AudioPackService::setPosition(std::chrono::milliseconds position) {
    if (position == m_position)
        return;
    m_position = position;
    emit positionChanged();
}

void AudioPackService::setDuration(std::chrono::milliseconds duration) {
    if (duration == m_duration)
        return;
    m_duration = duration;
    emit durationChanged();
}
