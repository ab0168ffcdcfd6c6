// The installed-recordings page in a window over a real recording store (temporary folder,
// real preferences file, the local HTTPS server) with a scripted player.

#include "https_test_server.h"
#include "quick_scene.h"
#include "recording_fixture.h"
#include "recordings/audio_info.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace {

const QByteArray screenScene = R"(
import QtQuick
import Course
Item {
    AudioInfoScreen {
        objectName: "screen"
        anchors.fill: parent
    }
}
)";

} // namespace

class AudioInfoScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpsTestServer> m_server;
    std::unique_ptr<RecordingFixture> m_files;

    std::unique_ptr<QuickScene> openScreen() {
        AudioPackService::setInstance(m_files->makeService());
        auto scene = std::make_unique<QuickScene>();
        if (!scene->load(screenScene))
            return nullptr;
        return scene;
    }
    static AudioInfoViewModel* info(QuickScene& s) {
        return s.item(u"screen"_qs)->property("viewModel").value<AudioInfoViewModel*>();
    }
    static QStringList downloadableIds(QuickScene& s) {
        QStringList ids;
        for (const QVariant& entry : info(s)->downloadable())
            ids.append(entry.toMap().value(u"lessonId"_qs).toString());
        return ids;
    }
    static QStringList fileNames(QuickScene& s) {
        QStringList names;
        for (const QVariant& file : info(s)->files())
            names.append(file.toMap().value(u"name"_qs).toString());
        return names;
    }
    static bool shown(QuickScene& s, const QString& name) {
        QQuickItem* item = s.item(name);
        return item && item->isVisible();
    }
    // The n-th item named `name` in the window, in tree order.
    static QList<QQuickItem*> allNamed(QQuickItem* root, const QString& name) {
        QList<QQuickItem*> found;
        if (root->objectName() == name)
            found.append(root);
        for (QQuickItem* child : root->childItems())
            found.append(allNamed(child, name));
        return found;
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
        m_files->writeManifest(uR"({"lessons":[
            {"lesson_id":"m1","url":"%1","bytes":1536,"title":"盘古开天"},
            {"lesson_id":"m2","file":"m2.mp3","bytes":2097152},
            {"id":"m3","url":"%2","title":""},
            {"lesson_id":"","url":"%2"}]})"_qs
                                   .arg(m_server->url(u"/m1.mp3"_qs).toString(),
                                        m_server->url(u"/m3.mp3"_qs).toString())
                                   .toUtf8());
    }
    void cleanup() {
        AudioPackService::setInstance(nullptr);
        m_files.reset();
    }

    void anEmptyFolderOffersTheManifest() {
        auto s = openScreen();
        QVERIFY(s);
        QTRY_VERIFY(!info(*s)->loading());
        QCOMPARE(s->text(u"summaryText"_qs), u"已装 0 课配音 · 0 B"_qs);
        QCOMPARE(s->text(u"downloadableTitle"_qs), u"可下载的配音（3 课）"_qs);
        QCOMPARE(downloadableIds(*s), (QStringList{u"m1"_qs, u"m2"_qs, u"m3"_qs}));
        const QStringList texts = textsUnder(s->item(u"screen"_qs));
        QVERIFY(texts.contains(u"盘古开天"_qs));
        QVERIFY(texts.contains(u"m1 · 1.5 KB"_qs));
        QVERIFY(texts.contains(u"m2 · 2.0 MB"_qs));
        QVERIFY(texts.contains(u"m3"_qs)); // an empty title shows the id
        QVERIFY(shown(*s, u"emptyText"_qs));
        QCOMPARE(s->text(u"emptyText"_qs), u"还没有放入配音文件"_qs);
        QCOMPARE(s->text(u"folderPath"_qs),
                 u"存放位置："_qs + QDir::toNativeSeparators(m_files->folder()));
    }

    void installedFilesAreCountedAndNotOffered() {
        m_files->writeFile(u"m1.mp3"_qs, QByteArray(1536, 'a'));
        m_files->writeFile(u"extra.mp3"_qs, QByteArray(100, 'b'));
        auto s = openScreen();
        QVERIFY(s);
        QTRY_VERIFY(!info(*s)->loading());
        QCOMPARE(s->text(u"summaryText"_qs), u"已装 2 课配音 · 1.6 KB"_qs);
        QCOMPARE(fileNames(*s), (QStringList{u"extra"_qs, u"m1"_qs}));
        QCOMPARE(downloadableIds(*s), (QStringList{u"m2"_qs, u"m3"_qs}));
        QVERIFY(!shown(*s, u"emptyText"_qs));

        // A tap plays, the next pauses; a file without a manifest entry plays too.
        const auto cards = allNamed(s->item(u"screen"_qs), u"deleteButton"_qs);
        QCOMPARE(cards.size(), 2);
        clickItem(s->view, cards[0]->parentItem()->parentItem());
        QCOMPARE(AudioPackService::instance().currentLesson(), std::optional<QString>(u"extra"_qs));
        QVERIFY(AudioPackService::instance().isPlaying());
        clickItem(s->view, cards[0]->parentItem()->parentItem());
        QCOMPARE(m_files->scripted().calls.last(), u"pause"_qs);
    }

    void deletingAsksFirst() {
        m_files->writeFile(u"m1.mp3"_qs, QByteArray(1536, 'a'));
        auto s = openScreen();
        QVERIFY(s);
        QTRY_COMPARE(fileNames(*s), QStringList{u"m1"_qs});
        QObject* dialog = s->item(u"screen"_qs)->findChild<QObject*>(u"deleteDialog"_qs);

        clickItem(s->view, s->item(u"deleteButton"_qs));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), u"删除这份配音？"_qs);
        QCOMPARE(s->text(u"deleteText"_qs), u"课程标识：m1\n删除后需重新放入才能听。"_qs);
        clickItem(s->view, s->item(u"cancelDelete"_qs));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(QFile::exists(m_files->inFolder(u"m1.mp3"_qs)));
        QCOMPARE(fileNames(*s), QStringList{u"m1"_qs});

        clickItem(s->view, s->item(u"deleteButton"_qs));
        QTRY_VERIFY(dialog->property("opened").toBool());
        clickItem(s->view, s->item(u"confirmDelete"_qs));
        QTRY_VERIFY(fileNames(*s).isEmpty());
        QVERIFY(!QFile::exists(m_files->inFolder(u"m1.mp3"_qs)));
        QCOMPARE(downloadableIds(*s), (QStringList{u"m1"_qs, u"m2"_qs, u"m3"_qs}));
        QTRY_VERIFY(shown(*s, u"emptyText"_qs));
    }

    void downloadsReloadTheListsOrTellWhy() {
        m_server->serveBytes(u"/m1.mp3"_qs, QByteArray(1536, 'a'));
        auto s = openScreen();
        QVERIFY(s);
        QTRY_VERIFY(!info(*s)->loading());
        const auto buttons = allNamed(s->item(u"screen"_qs), u"downloadButton"_qs);
        QCOMPARE(buttons.size(), 3);

        clickItem(s->view, buttons[1]); // m2 has only a file name
        QTRY_COMPARE(s->item(u"messageBar"_qs)->property("text").toString(),
                     u"这一课暂未提供配音"_qs);

        // The lists were read again: the rows are new ones.
        QTRY_COMPARE(allNamed(s->item(u"screen"_qs), u"downloadButton"_qs).size(), 3);
        clickItem(s->view, allNamed(s->item(u"screen"_qs), u"downloadButton"_qs)[0]);
        QTRY_COMPARE(fileNames(*s), QStringList{u"m1"_qs});
        QCOMPARE(s->text(u"summaryText"_qs), u"已装 1 课配音 · 1.5 KB"_qs);
        QCOMPARE(downloadableIds(*s), (QStringList{u"m2"_qs, u"m3"_qs}));
    }

    void sizeTexts_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << u"0 B"_qs;
        QTest::newRow("1023") << qint64(1023) << u"1023 B"_qs;
        QTest::newRow("1024") << qint64(1024) << u"1.0 KB"_qs;
        QTest::newRow("1536") << qint64(1536) << u"1.5 KB"_qs;
        QTest::newRow("just under a MB") << qint64(1048575) << u"1024.0 KB"_qs;
        QTest::newRow("1048576") << qint64(1048576) << u"1.0 MB"_qs;
        QTest::newRow("200 MB") << qint64(209715200) << u"200.0 MB"_qs;
    }
    void sizeTexts() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(audioSizeText(bytes), text);
    }

    void aRecordingThatWillNotPlayIsOfferedAgain() {
        m_server->serveBytes(u"/m1.mp3"_qs, QByteArray(1536, 'r'));
        m_files->writeFile(u"m1.mp3"_qs, QByteArray(1500, 'x'));
        auto s = openScreen();
        QVERIFY(s);
        QTRY_COMPARE(fileNames(*s), QStringList{u"m1"_qs});
        info(*s)->playPause(u"m1"_qs);
        QTRY_VERIFY(AudioPackService::instance().isPlaying());
        m_files->scripted().failToPlay(u"Could not demux"_qs);

        QQuickItem* messages = s->item(u"messageBar"_qs);
        QTRY_VERIFY(messages->isVisible());
        QCOMPARE(messages->property("text").toString(), u"这份配音无法播放，可重新下载"_qs);
        QCOMPARE(messages->property("actionText").toString(), u"重新下载"_qs);
        QSignalSpy requests(m_server.get(), &HttpsTestServer::requestReceived);
        // Pressed as a keyboard or screen reader does: the bar may still be settling in.
        QMetaObject::invokeMethod(findItem(messages, u"messageAction"_qs), "clicked");
        QTRY_COMPARE(requests.size(), 1);
        QTRY_COMPARE(fileNames(*s), QStringList{u"m1"_qs});
        QFile file(m_files->inFolder(u"m1.mp3"_qs));
        QTRY_COMPARE(file.size(), 1536);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(1536, 'r'));
    }
};

QTEST_MAIN(AudioInfoScreenTest)
#include "audio_info_screen_test.moc"
