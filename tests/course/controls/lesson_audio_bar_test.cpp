// The lesson audio bar in a window over a real recording store (temporary folder, real
// preferences file, the local HTTPS server) with a scripted player and speech engine.

#include "../recordings/recording_fixture.h"
#include "controls/lesson_audio_bar.h"
#include "https_test_server.h"
#include "quick_scene.h"
#include "scripted_speech_engine.h"
#include "speech/tts_service.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

const QByteArray barScene = R"(
import QtQuick
import QtQuick.Layouts
import Course
Item {
    LessonAudioBar {
        objectName: "bar"
        width: parent.width
        lessonId: "m1"
        messageBar: messages
        feedbackSheet: sheet
        Rectangle {
            objectName: "readAloud"
            Layout.fillWidth: true
            implicitHeight: 40
        }
    }
    FeedbackSheet {
        id: sheet
        objectName: "sheet"
        messageBar: messages
    }
    MessageBar {
        id: messages
        objectName: "messages"
        width: parent.width
        y: 520
    }
}
)";

} // namespace

class LessonAudioBarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpsTestServer> m_server;
    std::unique_ptr<RecordingFixture> m_files;

    // Opens the bar over the store of m_files, with `stored` under the lesson's mode key.
    std::unique_ptr<QuickScene> openBar(const QString& stored = {}) {
        if (!stored.isEmpty())
            m_files->prefs->set(LessonAudioBarViewModel::modeKey(u"m1"_qs), stored);
        AudioPackService::setInstance(m_files->makeService());
        Platform::setPreferences(m_files->prefs);
        auto scene = std::make_unique<QuickScene>();
        if (!scene->load(barScene))
            return nullptr;
        return scene;
    }
    // The bar with the lesson's recording on disk, playing it; null when it does not get there.
    std::unique_ptr<QuickScene> openPlayingBar() {
        m_files->writeFile(u"m1.mp3"_qs, "ID3 recording");
        auto s = openBar();
        if (!s || !QTest::qWaitFor([&] { return shown(*s, u"playerState"_qs); }))
            return nullptr;
        clickItem(s->view, s->item(u"playButton"_qs));
        if (!QTest::qWaitFor([] { return AudioPackService::instance().isPlaying(); }))
            return nullptr;
        return s;
    }
    static LessonAudioBarViewModel* bar(QuickScene& s) {
        return s.item(u"bar"_qs)->property("viewModel").value<LessonAudioBarViewModel*>();
    }
    std::optional<QString> storedMode() const {
        return JsonFilePreferences(m_files->prefs->filePath())
            .get<QString>(LessonAudioBarViewModel::modeKey(u"m1"_qs))
            .value();
    }
    static bool shown(QuickScene& s, const QString& name) {
        QQuickItem* item = s.item(name);
        return item && item->isVisible();
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        TestCertificateAuthority::shared().trustInThisProcess();
        Platform::setHttpClient(std::make_shared<NetworkHttpClient>());
    }
    // The network stack goes before the application object does.
    void cleanupTestCase() { Platform::setHttpClient(nullptr); }
    void init() {
        QTest::failOnWarning(QRegularExpression(u"qrc:/"_qs));
        m_server = std::make_unique<HttpsTestServer>();
        QVERIFY(m_server->start());
        m_files = std::make_unique<RecordingFixture>();
        m_files->writeManifest(uR"({"lessons":[{"lesson_id":"m1","url":"%1","bytes":4000}]})"_qs
                                   .arg(m_server->url(u"/m1.mp3"_qs).toString())
                                   .toUtf8());
        TtsService::setInstance(
            std::make_unique<TtsService>(std::make_shared<ScriptedSpeechEngine>(), m_files->prefs));
    }
    void cleanup() {
        AudioPackService::setInstance(nullptr);
        TtsService::setInstance(nullptr);
        m_files.reset();
    }

    void theModeSettles_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<QString>("mode");
        QTest::newRow("no choice, a recording") << QString() << true << u"recording"_qs;
        QTest::newRow("no choice, none") << QString() << false << u"auto"_qs;
        QTest::newRow("auto stands") << u"auto"_qs << true << u"auto"_qs;
        QTest::newRow("recording stands") << u"recording"_qs << false << u"recording"_qs;
        QTest::newRow("odd value, a recording") << u"loud"_qs << true << u"recording"_qs;
    }
    void theModeSettles() {
        QFETCH(QString, stored);
        QFETCH(bool, downloaded);
        QFETCH(QString, mode);
        if (downloaded)
            m_files->writeFile(u"m1.mp3"_qs, "ID3 recording");
        auto s = openBar(stored);
        QVERIFY(s);
        QTRY_VERIFY(bar(*s)->restored());
        QTRY_COMPARE(bar(*s)->mode(), mode);
        QCOMPARE(bar(*s)->chosen(), stored == u"auto"_qs || stored == u"recording"_qs);
        QCOMPARE(storedMode(), stored.isEmpty() ? std::nullopt : std::optional<QString>(stored));
        QCOMPARE(shown(*s, u"readAloud"_qs), mode == u"auto"_qs);
        QCOMPARE(shown(*s, u"recordingPanel"_qs), mode == u"recording"_qs);
        QCOMPARE(shown(*s, u"playerState"_qs), mode == u"recording"_qs && downloaded);
    }

    void aLessonWithoutRecordingOffersTheSwitch() {
        m_files->writeManifest("{\"lessons\":[]}");
        auto s = openBar(u"recording"_qs);
        QVERIFY(s);
        QTRY_VERIFY(shown(*s, u"offerState"_qs));
        QCOMPARE(s->text(u"offerText"_qs), u"本课暂无配音文件，可切到「自动朗读」收听"_qs);
        QCOMPARE(s->text(u"offerButton"_qs), u"切换"_qs);
        clickItem(s->view, s->item(u"offerButton"_qs));
        QTRY_COMPARE(bar(*s)->mode(), u"auto"_qs);
        QCOMPARE(storedMode(), std::optional<QString>(u"auto"_qs));
        QTRY_VERIFY(shown(*s, u"readAloud"_qs));
        QVERIFY(!shown(*s, u"recordingPanel"_qs));
        QVERIFY(s->item(u"autoSegment"_qs)->property("checked").toBool());
    }

    void downloadShowsProgressThenThePlayer() {
        m_server->serveBytes(u"/m1.mp3"_qs, QByteArray(4000, 'r'));
        HttpsFault slow;
        slow.stallAfterBytes = 2000;
        slow.stallMs = 1500;
        m_server->setFault(u"/m1.mp3"_qs, slow);
        auto s = openBar(u"recording"_qs);
        QVERIFY(s);
        QTRY_VERIFY(shown(*s, u"offerState"_qs));
        QCOMPARE(s->text(u"offerText"_qs), u"本课有配音，可下载后离线收听"_qs);
        QCOMPARE(s->text(u"offerButton"_qs), u"下载"_qs);

        clickItem(s->view, s->item(u"offerButton"_qs));
        QTRY_VERIFY(shown(*s, u"downloadingState"_qs));
        QVERIFY(textsUnder(s->item(u"downloadingState"_qs)).contains(u"正在下载本课配音…"_qs));
        QTRY_COMPARE(s->item(u"downloadProgress"_qs)->property("value").toDouble(), 0.5);
        QTRY_VERIFY_WITH_TIMEOUT(shown(*s, u"playerState"_qs), 10000);
        QCOMPARE(s->text(u"playButton"_qs), u"播放配音"_qs);
        QVERIFY(!s->item(u"positionSlider"_qs)->isEnabled());
        QCOMPARE(s->text(u"positionText"_qs), u"00:00"_qs);
        QCOMPARE(s->text(u"durationText"_qs), u"00:00"_qs);
    }

    void aFailedDownloadIsToldAndTheOfferReturns() {
        HttpsFault missing;
        missing.status = 404;
        m_server->setFault(u"/m1.mp3"_qs, missing);
        auto s = openBar(u"recording"_qs);
        QVERIFY(s);
        QTRY_VERIFY(shown(*s, u"offerState"_qs));
        clickItem(s->view, s->item(u"offerButton"_qs));
        QTRY_COMPARE(s->item(u"messages"_qs)->property("text").toString(), u"下载失败（404）"_qs);
        QVERIFY(shown(*s, u"offerState"_qs));
    }

    void thePlayerFollowsTheStore() {
        m_files->writeFile(u"m1.mp3"_qs, "ID3 recording");
        m_files->writeFile(u"m2.mp3"_qs, "ID3 another");
        auto s = openBar();
        QVERIFY(s);
        QTRY_VERIFY(shown(*s, u"playerState"_qs));
        auto& player = m_files->scripted();

        clickItem(s->view, s->item(u"playButton"_qs));
        QTRY_COMPARE(s->text(u"playButton"_qs), u"暂停"_qs);
        player.reportDuration(3725400ms);
        player.reportPosition(61900ms);
        QTRY_COMPARE(s->text(u"durationText"_qs), u"1:02:05"_qs);
        QTRY_COMPARE(s->text(u"positionText"_qs), u"01:01"_qs);
        QVERIFY(s->item(u"positionSlider"_qs)->isEnabled());
        QCOMPARE(s->item(u"positionSlider"_qs)->property("value").toDouble(), 61900.0 / 3725400.0);

        bar(*s)->seekTo(0.5);
        QCOMPARE(player.calls.last(), u"seek 1862700"_qs);

        // Another lesson's recording: the times follow it, the button is ours again.
        AudioPackService::instance().playPause(u"m2"_qs);
        QTRY_COMPARE(s->text(u"playButton"_qs), u"播放配音"_qs);
        QCOMPARE(s->text(u"durationText"_qs), u"00:00"_qs);
        player.reportDuration(4096ms);
        QTRY_COMPARE(s->text(u"durationText"_qs), u"00:04"_qs);
        // Halves of a millisecond round away from zero.
        bar(*s)->seekTo(1.0 / 8192);
        QCOMPARE(player.calls.last(), u"seek 1"_qs);
        bar(*s)->seekTo(3.0 / 8192);
        QCOMPARE(player.calls.last(), u"seek 2"_qs);

        clickItem(s->view, s->item(u"stopButton"_qs));
        QTRY_VERIFY(!AudioPackService::instance().currentLesson());
        QCOMPARE(s->text(u"durationText"_qs), u"00:00"_qs);
        QVERIFY(!s->item(u"positionSlider"_qs)->isEnabled());
    }

    // A change of mode is stored and silences the recording.
    void switchingModeStopsTheRecording() {
        auto s = openPlayingBar();
        QVERIFY(s);
        clickItem(s->view, s->item(u"autoSegment"_qs));
        QTRY_COMPARE(bar(*s)->mode(), u"auto"_qs);
        QVERIFY(!AudioPackService::instance().currentLesson());
        QCOMPARE(storedMode(), std::optional<QString>(u"auto"_qs));
        clickItem(s->view, s->item(u"recordingSegment"_qs));
        QTRY_COMPARE(storedMode(), std::optional<QString>(u"recording"_qs));
    }

    // The lesson screen goes, the recording plays on.
    void closingTheBarLeavesTheRecordingPlaying() {
        auto s = openPlayingBar();
        QVERIFY(s);
        const QStringList before = m_files->scripted().calls;
        s.reset();
        QTest::qWait(50);
        QVERIFY(AudioPackService::instance().isPlaying());
        QCOMPARE(AudioPackService::instance().currentLesson(), std::optional<QString>(u"m1"_qs));
        QCOMPARE(m_files->scripted().calls, before);
    }

    // A file cut short, or a web page a server sent instead: the bar says so and offers the
    // download again, which replaces the file.
    void aRecordingThatWillNotPlayIsOfferedAgain() {
        m_server->serveBytes(u"/m1.mp3"_qs, QByteArray(4000, 'r'));
        m_files->writeFile(u"m1.mp3"_qs, "<html>not a recording</html>");
        auto s = openBar();
        QVERIFY(s);
        QTRY_VERIFY(shown(*s, u"playerState"_qs));
        clickItem(s->view, s->item(u"playButton"_qs));
        QTRY_VERIFY(AudioPackService::instance().isPlaying());
        m_files->scripted().failToPlay(u"Could not demux"_qs);

        QQuickItem* messages = s->item(u"messages"_qs);
        QTRY_VERIFY(messages->isVisible());
        QCOMPARE(messages->property("text").toString(), u"这份配音无法播放，可重新下载"_qs);
        QCOMPARE(messages->property("actionText").toString(), u"重新下载"_qs);
        QCOMPARE(s->text(u"playButton"_qs), u"播放配音"_qs);
        QSignalSpy requests(m_server.get(), &HttpsTestServer::requestReceived);
        // The bar lies at the window's lower edge, where a long message may push its action
        // out of reach of the mouse: the action is pressed as a keyboard or screen reader does.
        QMetaObject::invokeMethod(findItem(messages, u"messageAction"_qs), "clicked");
        QTRY_COMPARE(requests.size(), 1);
        QTRY_VERIFY(shown(*s, u"playerState"_qs));
        QFile file(m_files->inFolder(u"m1.mp3"_qs));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(4000, 'r'));
    }

    // Back from a lesson whose download runs, and into it again: its end brings the player.
    void aReopenedLessonFindsItsFinishedDownload() {
        m_server->serveBytes(u"/m1.mp3"_qs, QByteArray(4000, 'r'));
        HttpsFault slow;
        slow.stallAfterBytes = 2000;
        slow.stallMs = 1500;
        m_server->setFault(u"/m1.mp3"_qs, slow);
        QSignalSpy requests(m_server.get(), &HttpsTestServer::requestReceived);
        auto first = openBar(u"recording"_qs);
        QVERIFY(first);
        QTRY_VERIFY(shown(*first, u"offerState"_qs));
        clickItem(first->view, first->item(u"offerButton"_qs));
        QTRY_VERIFY(shown(*first, u"downloadingState"_qs));
        first.reset();

        QuickScene again;
        QVERIFY(again.load(barScene));
        QTRY_VERIFY(shown(again, u"downloadingState"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(shown(again, u"playerState"_qs), 10000);
        QCOMPARE(requests.size(), 1);
    }

    // Reading aloud and a recording never speak at once: starting either stops the other.
    void oneVoiceAtATime() {
        auto s = openPlayingBar();
        QVERIFY(s);

        auto reading = TtsService::instance().start(u"fuhao"_qs, u"妇好。"_qs, {});
        QTRY_COMPARE(TtsService::instance().status().owner, u"fuhao"_qs);
        QVERIFY(!AudioPackService::instance().currentLesson());
        QCOMPARE(m_files->scripted().calls.last(), u"stop"_qs);

        clickItem(s->view, s->item(u"playButton"_qs));
        QTRY_VERIFY(AudioPackService::instance().isPlaying());
        QCOMPARE(TtsService::instance().status(), TtsStatus::idle());
        QCoro::waitFor(std::move(reading));
    }

    void feedbackStartsWithTheModesKind_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("kind");
        QTest::newRow("recording: pronunciation") << u"recording"_qs << 1;
        QTest::newRow("auto: typo") << u"auto"_qs << 0;
    }
    void feedbackStartsWithTheModesKind() {
        QFETCH(QString, mode);
        QFETCH(int, kind);
        auto s = openBar(mode);
        QVERIFY(s);
        QTRY_COMPARE(bar(*s)->mode(), mode);
        QCOMPARE(s->item(u"audioFeedbackButton"_qs)->property("text").toString(),
                 u"反馈：错字 / 读音 / 内容"_qs);
        clickItem(s->view, s->item(u"audioFeedbackButton"_qs));
        QObject* sheet = s->scene->findChild<QObject*>(u"sheet"_qs);
        QTRY_VERIFY(sheet->property("opened").toBool());
        auto* form = sheet->property("viewModel").value<QObject*>();
        QCOMPARE(form->property("kind").toInt(), kind);
        QCOMPARE(form->property("lessonId").toString(), u"m1"_qs);
    }

    void timeTexts_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << u"00:00"_qs;
        QTest::newRow("4:07") << qint64(247000) << u"04:07"_qs;
        QTest::newRow("61.9 s") << qint64(61900) << u"01:01"_qs;
        QTest::newRow("59:59") << qint64(3599999) << u"59:59"_qs;
        QTest::newRow("an hour") << qint64(3600000) << u"1:00:00"_qs;
        QTest::newRow("hours") << qint64(3725000) << u"1:02:05"_qs;
        QTest::newRow("many hours") << qint64(36000000) << u"10:00:00"_qs;
    }
    void timeTexts() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(audioTimeText(std::chrono::milliseconds(ms)), text);
    }
};

QTEST_MAIN(LessonAudioBarTest)
#include "lesson_audio_bar_test.moc"
