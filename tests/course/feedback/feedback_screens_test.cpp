#include "feedback/feedback_service.h"
#include "quick_scene.h"

#include <QInputMethodEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QByteArray sheetScene = R"(
import QtQuick
import Course
Item {
    FeedbackSheet {
        objectName: "sheet"
        messageBar: messages
    }
    MessageBar {
        id: messages
        objectName: "messages"
        width: parent.width
    }
}
)";
const QByteArray boxScene = R"(
import QtQuick
import Course
Item {
    FeedbackBoxScreen {
        anchors.fill: parent
    }
}
)";
} // namespace

// The feedback sheet and box as a reader uses them.
class FeedbackScreensTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<JsonFilePreferences> m_prefs;

    QStringList queue() const {
        return JsonFilePreferences(m_prefs->filePath())
            .get<QStringList>(u"wb_feedback_pending"_qs)
            .value()
            .value_or(QStringList());
    }
    static void type(QuickScene& f, const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(f.view.focusObject(), &event);
    }
    static QObject* sheetOf(QuickScene& f) { return f.scene->findChild<QObject*>(u"sheet"_qs); }
    static void show(QuickScene& f, const QString& lessonId, int kind) {
        QMetaObject::invokeMethod(sheetOf(f), "show", Q_ARG(QVariant, lessonId),
                                  Q_ARG(QVariant, kind));
        QTRY_VERIFY(f.item(u"feedbackField"_qs) && f.item(u"feedbackField"_qs)->hasActiveFocus());
    }

private slots:
    void init() {
        QTest::failOnWarning(QRegularExpression(u"qrc:/"_qs));
        QFile::remove(m_dir.filePath(u"preferences.json"_qs));
        m_prefs = std::make_shared<JsonFilePreferences>(m_dir.filePath(u"preferences.json"_qs));
        FeedbackService::setInstance(
            std::make_unique<FeedbackService>(m_prefs, std::make_shared<SystemClock>()));
    }
    void cleanup() { FeedbackService::setInstance(nullptr); }

    void kindsChangeTheHintAndKeepTheText() {
        QuickScene f;
        QVERIFY(f.load(sheetScene));
        show(f, u"dayu"_qs, 1); // from the audio bar in recording mode
        QVERIFY(f.item(u"kind1"_qs)->property("checked").toBool());
        QCOMPARE(f.item(u"feedbackField"_qs)->property("placeholderText").toString(),
                 u"比如：配音把「桔梗」读成了「结梗」"_qs);
        type(f, u"桔梗读错了"_qs);
        const QStringList hints{u"比如：「妥帖」写成了「妥贴」"_qs,
                                u"比如：配音把「桔梗」读成了「结梗」"_qs,
                                u"比如：这课的引用出处不对"_qs, u"写下你的建议…"_qs};
        for (int kind : {2, 3, 0}) {
            clickItem(f.view, f.item(u"kind%1"_qs.arg(kind)));
            QTRY_VERIFY(f.item(u"kind%1"_qs.arg(kind))->property("checked").toBool());
            QCOMPARE(f.item(u"feedbackField"_qs)->property("placeholderText").toString(),
                     hints[kind]);
            QCOMPARE(f.text(u"feedbackField"_qs), u"桔梗读错了"_qs);
        }
        QCOMPARE(f.text(u"feedbackCounter"_qs), u"5/500"_qs);
    }

    void aShortReportStaysAndADoublePressStoresOne() {
        QuickScene f;
        QVERIFY(f.load(sheetScene));
        show(f, QString(), 0);
        type(f, u"错字"_qs);
        clickItem(f.view, f.item(u"feedbackSubmit"_qs));
        QTRY_COMPARE(f.item(u"messages"_qs)->property("text").toString(),
                     u"请写得再具体一点（至少 4 个字）"_qs);
        QVERIFY(sheetOf(f)->property("visible").toBool());
        QCOMPARE(f.text(u"feedbackField"_qs), u"错字"_qs);

        f.item(u"feedbackField"_qs)->forceActiveFocus();
        type(f, u"太多了"_qs);
        QQuickItem* submit = f.item(u"feedbackSubmit"_qs);
        clickItem(f.view, submit);
        clickItem(f.view, submit);
        QTRY_VERIFY(!sheetOf(f)->property("visible").toBool());
        QCOMPARE(f.item(u"messages"_qs)->property("text").toString(),
                 u"已存到本机反馈箱，感谢你的提醒"_qs);
        QCOMPARE(queue().size(), 1);
        QVERIFY(queue().first().contains(u"\"lessonId\":\"\""_qs));
    }

    void theBoxListsNewestFirst() {
        QVERIFY(m_prefs->set(
            u"wb_feedback_pending"_qs,
            QStringList{
                uR"({"kind":"typo","detail":"较早的","lessonId":"dayu","quote":"","at":"2026-03-05T09:07:08.123"})"_qs,
                uR"({"kind":"odd","detail":"较新的","lessonId":"","quote":"原句","at":"not a date"})"_qs}));
        QuickScene f;
        QVERIFY(f.load(boxScene));
        QQuickItem* list = f.item(u"feedbackList"_qs);
        QTRY_COMPARE(list->property("count").toInt(), 2);
        auto* box = f.scene->childItems().first()->property("viewModel").value<QObject*>();
        const QVariantList items = box->property("items").toList();
        QCOMPARE(items[0].toMap()[u"detail"_qs].toString(), u"较新的"_qs);
        QCOMPARE(items[0].toMap()[u"label"_qs].toString(), u"其他建议"_qs);
        QCOMPARE(items[0].toMap()[u"date"_qs].toString(), QString());
        QCOMPARE(items[1].toMap()[u"date"_qs].toString(), u"2026-03-05 09:07"_qs);
        QCOMPARE(items[1].toMap()[u"label"_qs].toString(), u"错别字"_qs);
    }

    void anEmptyBox() {
        QuickScene f;
        QVERIFY(f.load(boxScene));
        auto* box = f.scene->childItems().first()->property("viewModel").value<QObject*>();
        QTRY_VERIFY(!box->property("loading").toBool());
        QVERIFY(!f.item(u"feedbackList"_qs)->isVisible());
    }
};

QTEST_MAIN(FeedbackScreensTest)
#include "feedback_screens_test.moc"
