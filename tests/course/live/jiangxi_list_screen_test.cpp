// The lecture tab as a reader uses it: cards by phase, the notices of a failed fetch, and
// each card's actions with their messages.
// URLs in raw strings escape their slashes for moc (see jiangxi_info_test.cpp).

#include "data/lesson_handle.h"
#include "live/jiangxi_list_screen.h"
#include "live_fixture.h"
#include "quick_scene.h"

#include <QSignalSpy>

namespace {
const QByteArray scene = R"(
import QtQuick
import QtQuick.Controls
import Course
Item {
    id: root
    property PendingCourse course: null
    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: JiangxiListScreen {
            objectName: "screen"
            course: root.course
            navigation: stack
        }
    }
}
)";

// A lecture of each kind, by the phase it has at 2025-03-07 20:00.
const QByteArray living = R"({"class_id":"L","title":"正讲","status":"live",
    "token_endpoint":"ENDPOINT","livekit_url":"wss:\/\/room.example"})";
const QByteArray upcoming = R"({"class_id":"U","title":"明日课","teacher":"李先生",
    "summary":"讲大禹","scheduled_at":"2025-03-08T09:05","lesson_id":"dayu"})";
const QByteArray replay = R"({"class_id":"R","title":"旧课","status":"ended",
    "recording_url":"https:\/\/v.example/r.mp4","lesson_id":"nowhere","lesson_title":"无此课"})";
} // namespace

class JiangxiListScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LiveFixture> m_live;

    static QQuickItem* card(QuickScene& f, int index) {
        return itemAt(f.item(u"lectureList"_qs), "itemAtIndex", index);
    }
    static QQuickItem* in(QQuickItem* card, const QString& name) { return findItem(card, name); }
    static JiangxiListViewModel* list(QuickScene& f) {
        return f.item(u"screen"_qs)->property("viewModel").value<JiangxiListViewModel*>();
    }
    // Clicks once the item has been laid out.
    static void press(QuickScene& f, QQuickItem* item) {
        QVERIFY(item);
        QTRY_VERIFY(item->width() > 0 && item->isVisible());
        clickItem(f.view, item);
    }
    static QString message(QuickScene& f) {
        return f.item(u"messages"_qs)->property("text").toString();
    }
    bool open(QuickScene& f) {
        f.view.resize(700, 1800);
        if (!f.load(scene))
            return false;
        return QTest::qWaitFor([&] { return !list(f)->loading(); }, 5000);
    }

private slots:
    void init() { m_live = std::make_unique<LiveFixture>(); }
    void cleanup() { m_live.reset(); }

    void eachPhaseShowsItsAction_data() {
        QTest::addColumn<QByteArray>("lecture");
        QTest::addColumn<QString>("seal");
        QTest::addColumn<QString>("button"); // "" for none
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("hint");
        const QString listenHint = u"入席后默认静听；需要发言时由先生放行。"_qs;
        QTest::newRow("living with a room") << living << u"正在开讲"_qs << u"enterButton"_qs
                                            << u"入席听讲"_qs << true << listenHint;
        QTest::newRow("living with a watch page only")
            << QByteArray(R"({"class_id":"W","title":"t","status":"live",
                   "watch_url":"https:\/\/w.example"})")
            << u"正在开讲"_qs << u"enterButton"_qs << u"入席听讲"_qs << true << listenHint;
        QTest::newRow("living with an endpoint but no room")
            << QByteArray(R"({"class_id":"E","title":"t","status":"live",
                   "token_endpoint":"ENDPOINT"})")
            << u"正在开讲"_qs << u"enterButton"_qs << u"等候先生开播"_qs << false << listenHint;
        QTest::newRow("upcoming") << upcoming << u"尚未开讲"_qs << u"rememberButton"_qs
                                  << u"记下开讲时间"_qs << true
                                  << u"这里只作记号，不会推送提醒；届时请自行回来看。"_qs;
        QTest::newRow("replay") << replay << u"已毕 · 课录可看"_qs << u"watchButton"_qs
                                << u"观看课录"_qs << true << QString();
        QTest::newRow("waiting for the recording")
            << QByteArray(R"({"class_id":"P","title":"t","status":"ended"})")
            << u"已毕 · 课录待传"_qs << QString() << QString() << false
            << u"课录正在整理，请稍后再来。"_qs;
    }
    void eachPhaseShowsItsAction() {
        QFETCH(QByteArray, lecture);
        QFETCH(QString, seal);
        QFETCH(QString, button);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        QFETCH(QString, hint);
        m_live->serveSchedule("[" + m_live->withEndpoint(lecture) + "]");
        QuickScene f;
        QVERIFY(open(f));
        QTRY_VERIFY(card(f, 0));
        QQuickItem* shown = card(f, 0);
        QCOMPARE(in(shown, u"phaseSeal"_qs)->property("text").toString(), seal);
        for (const QString& name : {u"enterButton"_qs, u"rememberButton"_qs, u"watchButton"_qs}) {
            QQuickItem* action = in(shown, name);
            QCOMPARE(action->isVisible(), name == button);
            if (name == button) {
                QCOMPARE(action->property("text").toString(), label);
                QCOMPARE(action->isEnabled(), enabled);
            }
        }
        QQuickItem* hintLabel = in(shown, u"phaseHint"_qs);
        QCOMPARE(hintLabel->isVisible(), !hint.isEmpty());
        QCOMPARE(hintLabel->property("text").toString(), hint);
        QVERIFY(!f.item(u"noticeBox"_qs)->isVisible());
    }

    void aCardShowsItsLectureInScheduleOrder() {
        m_live->serveSchedule("[" + m_live->withEndpoint(replay) + "," + upcoming + "," +
                              m_live->withEndpoint(living) + "]");
        QuickScene f;
        QVERIFY(open(f));
        QTRY_VERIFY(card(f, 2));
        const QStringList first = textsUnder(card(f, 0));
        QVERIFY(first.contains(u"正讲"_qs));
        QVERIFY(first.contains(u"主讲待定"_qs));
        QVERIFY(first.contains(u"开讲时间待定"_qs));
        QVERIFY(!in(card(f, 0), u"lessonChip"_qs)->isVisible());
        const QStringList second = textsUnder(card(f, 1));
        for (const QString& text : {u"明日课"_qs, u"讲大禹"_qs, u"主讲：李先生"_qs,
                                    u"2025年3月8日 09:05"_qs, u"关联课文 · dayu"_qs})
            QVERIFY2(second.contains(text), qPrintable(text));
        QCOMPARE(in(card(f, 2), u"lessonChip"_qs)->property("text").toString(),
                 u"关联课文 · 无此课"_qs);
    }

    void firstStartWithoutNetworkOrCopy() {
        m_live->serveSchedule("[]");
        m_live->server.setFault(u"/live/classes.json"_qs, HttpsFault{.stallBeforeHeadersMs = 3000});
        QuickScene f;
        f.view.resize(700, 1200);
        QVERIFY(f.load(scene));
        QVERIFY(f.item(u"loadingIndicator"_qs)->isVisible());
        QVERIFY(!f.item(u"refreshButton"_qs)->isEnabled());
        QTRY_VERIFY(!list(f)->loading());
        QVERIFY(!f.item(u"loadingIndicator"_qs)->isVisible());
        QCOMPARE(f.text(u"noticeText"_qs), u"网络未连通，且本机尚无讲席表"_qs);
        QVERIFY(f.item(u"noticeBox"_qs)->isVisible());
        QVERIFY(f.item(u"emptyTitle"_qs)->isVisible());
        QVERIFY(f.item(u"refreshButton"_qs)->isEnabled());
    }

    void theCopyShowsFirstWithItsMarks() {
        JiangxiService::instance().saveCache({m_live->lecture(upcoming)});
        QVERIFY(m_live->prefs->set(u"quorin_jiangxi_remembered_v1"_qs, QStringList{u"U"_qs}));
        m_live->server.setFault(u"/live/classes.json"_qs, HttpsFault{.status = 503});
        QuickScene f;
        QVERIFY(open(f));
        QTRY_VERIFY(card(f, 0));
        QQuickItem* remember = in(card(f, 0), u"rememberButton"_qs);
        QCOMPARE(remember->property("text").toString(), u"已记下开讲时间"_qs);
        QVERIFY(!remember->isEnabled());
        QTRY_COMPARE(f.text(u"noticeText"_qs), u"讲席表暂不可用（503），以下为上次的讲席表"_qs);
    }

    void rememberMarksTheCardAndSaysWhen() {
        m_live->serveSchedule("[" + upcoming + "]");
        QuickScene f;
        QVERIFY(open(f));
        QTRY_VERIFY(card(f, 0));
        press(f, in(card(f, 0), u"rememberButton"_qs));
        QTRY_COMPARE(message(f), u"已记下「明日课」的开讲时间：2025年3月8日 09:05"_qs);
        QTRY_VERIFY(!in(card(f, 0), u"rememberButton"_qs)->isEnabled());
        QCOMPARE(in(card(f, 0), u"rememberButton"_qs)->property("text").toString(),
                 u"已记下开讲时间"_qs);
        QVERIFY(JiangxiService::instance().isRemembered(u"U"_qs));
    }

    // Tags in the schedule's texts are shown as written, never read as markup (an image tag
    // would make the application fetch it).
    void theSchedulesTextsArePlainText() {
        m_live->serveSchedule(R"([{"class_id":"U","title":"<b>禹</b>","teacher":"王<img src=x>",
            "summary":"<i>讲</i>","scheduled_at":"2025-03-08T09:05","lesson_id":"dayu",
            "lesson_title":"<u>大禹</u>"}])");
        QuickScene f;
        QVERIFY(open(f));
        QTRY_VERIFY(card(f, 0));
        press(f, in(card(f, 0), u"rememberButton"_qs));
        QTRY_VERIFY(message(f).contains(u"<b>禹</b>"_qs));
        const MarkerShown shown = markerShown(f.view.contentItem(), u"<"_qs);
        QVERIFY2(shown.items >= 5, "title, summary, teacher, lesson and message");
        QCOMPARE(shown.asMarkup, QStringList());
    }

    void linksOpenInTheBrowserOrSaySo_data() {
        QTest::addColumn<QByteArray>("lecture");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("failure");
        QTest::newRow("watch page of a live lecture")
            << QByteArray(R"({"class_id":"W","title":"t","status":"live",
                   "token_endpoint":"ENDPOINT","watch_url":"https:\/\/w.example/live"})")
            << u"enterButton"_qs << u"https://w.example/live"_qs
            << u"打不开这路讲席，请稍后再试。"_qs;
        QTest::newRow("recording") << replay << u"watchButton"_qs << u"https://v.example/r.mp4"_qs
                                   << u"打不开课录，请稍后再试。"_qs;
    }
    void linksOpenInTheBrowserOrSaySo() {
        QFETCH(QByteArray, lecture);
        QFETCH(QString, button);
        QFETCH(QString, url);
        QFETCH(QString, failure);
        m_live->serveSchedule("[" + m_live->withEndpoint(lecture) + "]");
        QuickScene f;
        QVERIFY(open(f));
        QTRY_VERIFY(card(f, 0));
        press(f, in(card(f, 0), button));
        QCOMPARE(m_live->launcher->opened, QList<QUrl>{QUrl(url)});
        QVERIFY(!f.item(u"messages"_qs)->isVisible());
        QCOMPARE(f.item(u"stack"_qs)->property("depth").toInt(), 1);

        m_live->launcher->answer = false;
        press(f, in(card(f, 0), button));
        QTRY_COMPARE(message(f), failure);
    }

    void theLessonChipFindsItsLesson() {
        m_live->serveSchedule("[" + upcoming + "," + m_live->withEndpoint(replay) + "]");
        PendingCourse course;
        QuickScene f;
        QVERIFY(open(f));
        QTRY_VERIFY(card(f, 1));
        f.scene->setProperty("course", QVariant::fromValue(&course));
        QSignalSpy opened(list(f), &JiangxiListViewModel::lessonRequested);

        // Asked before the course has loaded, the chip waits for it.
        press(f, in(card(f, 0), u"lessonChip"_qs));
        course.start(Platform::assets());
        QTRY_COMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().value<LessonHandle>().lesson().id, u"dayu"_qs);
        QQuickItem* stack = f.item(u"stack"_qs);
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        const QVariant shownLesson =
            stack->property("currentItem").value<QQuickItem*>()->property("lesson");
        QCOMPARE(shownLesson.value<LessonHandle>().lesson().id, u"dayu"_qs);
        QTRY_VERIFY(!stack->property("busy").toBool());
        QTest::keyClick(&f.view, Qt::Key_Escape);
        QTRY_VERIFY(!stack->property("busy").toBool() && stack->property("depth") == 1);

        press(f, in(card(f, 1), u"lessonChip"_qs));
        QTRY_COMPARE(message(f), u"没有找到这一课的正文：nowhere"_qs);
        QCOMPARE(opened.count(), 1);
    }

    void aCourseThatFailedCannotOpenLessons() {
        m_live->serveSchedule("[" + upcoming + "]");
        PendingCourse course;
        course.settle(Result<Eras>::fail(u"broken"_qs));
        QuickScene f;
        QVERIFY(open(f));
        f.scene->setProperty("course", QVariant::fromValue(&course));
        QTRY_VERIFY(card(f, 0));
        press(f, in(card(f, 0), u"lessonChip"_qs));
        QTRY_COMPARE(message(f), u"课程数据尚未就绪，请稍后再试。"_qs);
    }

    void theExplanationOpensAndCloses() {
        m_live->serveSchedule("[]");
        QuickScene f;
        QVERIFY(open(f));
        press(f, f.item(u"helpButton"_qs));
        QQuickItem* close = nullptr;
        QTRY_VERIFY((close = f.item(u"explanationClose"_qs)) && close->isVisible());
        QCOMPARE(close->property("text").toString(), u"知道了"_qs);
        press(f, close);
        QTRY_VERIFY(
            !f.scene->findChild<QObject*>(u"explanationDialog"_qs)->property("visible").toBool());
    }
};

QTEST_MAIN(JiangxiListScreenTest)
#include "jiangxi_list_screen_test.moc"
