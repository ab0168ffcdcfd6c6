#pragma once

#include "platform/audio_player.h"

#include <QMetaObject>
#include <QStringList>

// An audio player driven by the test: it takes every command at once, records it, and
// reports durations, positions and the end only when the test says so, on a later turn of
// the event loop, as the real player does.
class ScriptedAudioPlayer : public AudioPlayer {
    Q_OBJECT

public:
    QStringList calls; // "play <path>", "pause", "resume", "stop", "seek <ms>"
    QString file;      // the file loaded, "" after a stop

    void play(const QString& filePath) override {
        calls.append(u"play "_qs + filePath);
        file = filePath;
        setState(AudioPlayerState::playing);
    }
    void pause() override {
        calls.append(u"pause"_qs);
        setState(AudioPlayerState::paused);
    }
    void resume() override {
        calls.append(u"resume"_qs);
        setState(AudioPlayerState::playing);
    }
    void stop() override {
        calls.append(u"stop"_qs);
        file.clear();
        setState(AudioPlayerState::stopped);
    }
    void seek(std::chrono::milliseconds position) override {
        calls.append(u"seek %1"_qs.arg(position.count()));
        report(&AudioPlayer::positionChanged, position);
    }
    AudioPlayerState state() const override { return m_state; }

    void reportDuration(std::chrono::milliseconds d) { report(&AudioPlayer::durationChanged, d); }
    void reportPosition(std::chrono::milliseconds p) { report(&AudioPlayer::positionChanged, p); }
    void reachEnd() {
        m_state = AudioPlayerState::stopped;
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit reachedEnd();
                emit stateChanged(m_state);
            },
            Qt::QueuedConnection);
    }

    // The file turns out not to be playable (cut short, a web page), as the real player
    // finds out after it has started.
    void failToPlay(const QString& error) {
        m_state = AudioPlayerState::stopped;
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                emit failed(error);
                emit stateChanged(m_state);
            },
            Qt::QueuedConnection);
    }

private:
    void setState(AudioPlayerState state) {
        m_state = state;
        QMetaObject::invokeMethod(
            this, [this, state] { emit stateChanged(state); }, Qt::QueuedConnection);
    }
    void report(void (AudioPlayer::*signal)(std::chrono::milliseconds),
                std::chrono::milliseconds value) {
        QMetaObject::invokeMethod(
            this, [this, signal, value] { emit(this->*signal)(value); }, Qt::QueuedConnection);
    }

    AudioPlayerState m_state = AudioPlayerState::stopped;
};
