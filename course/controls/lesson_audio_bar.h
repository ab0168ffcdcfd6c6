#pragma once

#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

// "04:07", or "1:02:05" from an hour on; whole seconds, never rounded up.
APP_EXPORT QString audioTimeText(std::chrono::milliseconds duration);

// How one lesson is heard: its recording ("recording") or read aloud ("auto"), remembered
// per lesson; and the recording panel: download offer, download progress or the player.
class APP_EXPORT LessonAudioBarViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString lessonId READ lessonId WRITE setLessonId NOTIFY lessonIdChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool restored READ restored NOTIFY modeChanged)
    Q_PROPERTY(bool chosen READ chosen NOTIFY modeChanged)
    // 1 (pronunciation) for the recording, 0 (typo) for the text read aloud.
    Q_PROPERTY(int feedbackKind READ feedbackKind NOTIFY modeChanged)
    // "downloading", "offer" or "player".
    Q_PROPERTY(QString panel READ panel NOTIFY panelChanged)
    Q_PROPERTY(double downloadFraction READ downloadFraction NOTIFY panelChanged)
    Q_PROPERTY(bool available READ available NOTIFY panelChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY panelChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY timesChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY timesChanged)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY timesChanged)
    Q_PROPERTY(bool sliderEnabled READ sliderEnabled NOTIFY timesChanged)

public:
    explicit LessonAudioBarViewModel(QObject* parent = nullptr);

    static QString modeKey(const QString& lessonId);

    QString lessonId() const { return m_lessonId; }
    void setLessonId(const QString& lessonId);
    QString mode() const { return m_mode; }
    bool restored() const { return m_restored; }
    bool chosen() const { return m_chosen; }
    int feedbackKind() const { return m_mode == recordingMode ? 1 : 0; }

    QString panel() const;
    double downloadFraction() const;
    bool available() const;
    bool playing() const;
    QString positionText() const;
    QString durationText() const;
    double sliderValue() const;
    bool sliderEnabled() const;

    // The user's choice: stored for the lesson; silences the lesson's reading and any
    // recording.
    Q_INVOKABLE void setMode(const QString& mode);
    Q_INVOKABLE void download();
    // For a recording that would not play: deletes it and downloads it again.
    Q_INVOKABLE void downloadAgain();
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void stop();
    // From the slider: a fraction of the duration.
    Q_INVOKABLE void seekTo(double value);

    // Reads the stored choice and looks for the recording; run once the bar is shown.
    void start();

    void classBegin() override {}
    void componentComplete() override;

    static inline const QString recordingMode = QStringLiteral("recording");
    static inline const QString autoMode = QStringLiteral("auto");

signals:
    void lessonIdChanged();
    void modeChanged();
    void panelChanged();
    void timesChanged();
    // A message for the bar at the bottom of the screen; one with an action stays until the
    // user acts on it or closes it.
    void message(const QString& text, const QString& action);

private:
    void restore();
    void probe();
    void resolveDefault();
    void onStoreChanged();
    QCoro::Task<> runDownload(bool again);

    QString m_lessonId;
    QString m_mode = autoMode;
    bool m_restored = false;
    bool m_chosen = false;
    bool m_started = false;
    std::optional<QString> m_localPath;
    bool m_downloading = false;
};
