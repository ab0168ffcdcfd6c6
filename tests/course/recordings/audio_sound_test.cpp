// Recordings played by the store through the real media player into a private null sink:
// an MP3 spoken by espeak-ng and encoded by lame at test time.

#include "recording_fixture.h"
#include "sound_rig.h"

#include <QProcess>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace {

constexpr float loud = SoundRig::soundLevel;

// Speaks the text into a WAV file and encodes it as MP3; the error when a tool is missing.
QString makeMp3(const QString& text, const QString& mp3) {
    const QString wav = mp3 + u".wav"_qs;
    QProcess speak;
    speak.start(u"espeak-ng"_qs, {u"-v"_qs, u"cmn"_qs, u"-w"_qs, wav, text});
    if (!speak.waitForFinished(30000) || speak.exitCode() != 0)
        return u"espeak-ng failed: "_qs + speak.errorString();
    QProcess encode;
    encode.start(u"lame"_qs, {u"--quiet"_qs, wav, mp3});
    if (!encode.waitForFinished(30000) || encode.exitCode() != 0)
        return u"lame failed: "_qs + encode.errorString();
    QFile::remove(wav);
    return {};
}

} // namespace

class AudioSoundTest : public QObject {
    Q_OBJECT

    std::shared_ptr<SoundRig> m_rig;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        for (const char* tool : {"espeak-ng", "lame"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                SKIP_WITHOUT_SOUND(u"%1 is not installed"_qs.arg(QLatin1String(tool)));
        }
        auto rig = SoundRig::start();
        if (!rig)
            SKIP_WITHOUT_SOUND(u"no private sound server here: "_qs + rig.error());
        m_rig = rig.value();
    }

    void aRecordingPlaysPausesResumesAndEnds() {
        RecordingFixture f;
        QDir().mkpath(f.folder());
        const QString made =
            makeMp3(u"很久很久以前，黄河边上住着一个部落，大禹带领大家治理洪水。"_qs,
                    f.inFolder(u"dayu.mp3"_qs));
        QVERIFY2(made.isEmpty(), qPrintable(made));
        // Made after the rig, so that it plays into the rig's sink.
        f.player = createSystemAudioPlayer();
        auto store = f.makeService();
        auto capture = m_rig->capture();
        QVERIFY2(capture, qPrintable(capture.error()));

        store->playPause(u"dayu"_qs);
        QCOMPARE(store->currentLesson(), std::optional<QString>(u"dayu"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(store->duration() > 2s, 10000);
        const auto duration = store->duration();
        QTRY_VERIFY_WITH_TIMEOUT(store->position() > 600ms, 10000);
        QVERIFY(store->isPlaying());

        store->playPause(u"dayu"_qs);
        QTRY_VERIFY(!store->isPlaying());
        QTest::qWait(300); // the last position report of the playing player
        const auto pausedAt = store->position();
        QTest::qWait(700);
        QVERIFY(store->position() - pausedAt < 100ms);
        QCOMPARE(store->currentLesson(), std::optional<QString>(u"dayu"_qs));

        store->playPause(u"dayu"_qs);
        QTRY_VERIFY(store->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(store->position() > pausedAt + 300ms, 10000);
        QVERIFY(store->position() < duration);

        QTRY_VERIFY_WITH_TIMEOUT(!store->currentLesson(), 20000);
        QCOMPARE(store->position(), duration);
        QCOMPARE(store->duration(), duration);
        QVERIFY(!store->isPlaying());

        const Recording heard = capture.value()->recording();
        const auto first = heard.firstAbove(loud);
        QVERIFY2(first, "nothing was heard in the sink");
        QVERIFY(heard.rms(*first) > 0.005);
    }

    void anotherLessonStartsFromItsBeginning() {
        RecordingFixture f;
        QDir().mkpath(f.folder());
        QVERIFY(makeMp3(u"大禹治水，三过家门而不入。"_qs, f.inFolder(u"a.mp3"_qs)).isEmpty());
        QVERIFY(QFile::copy(f.inFolder(u"a.mp3"_qs), f.inFolder(u"b.mp3"_qs)));
        f.player = createSystemAudioPlayer();
        auto store = f.makeService();

        store->playPause(u"a"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(store->position() > 800ms, 10000);
        store->playPause(u"b"_qs);
        QCOMPARE(store->currentLesson(), std::optional<QString>(u"b"_qs));
        QCOMPARE(store->position(), 0ms);
        QTRY_VERIFY_WITH_TIMEOUT(store->isPlaying() && store->position() > 0ms, 10000);
        QVERIFY(store->position() < 800ms);
        store->stopAll();
        QVERIFY(!store->currentLesson());
        QCOMPARE(store->position(), 0ms);
        QTRY_VERIFY(!store->isPlaying());
    }
};

QTEST_MAIN(AudioSoundTest)
#include "audio_sound_test.moc"
