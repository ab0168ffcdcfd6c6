#include "app_window.h"
#include "data/reader.h"
#include "platform/platform.h"
#include "quick_helpers.h"
#include "shell/main.h"
#include "test_assets.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The personal tab opens its pages on the application's navigation stack.
class MyScreenTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase() { useShippedCourse(m_home.filePath(u"preferences.json"_qs)); }
    void init() { QTest::failOnWarning(QRegularExpression(u"qrc:/"_qs)); }

    void myVoiceOpensTheSettingsPageAndBack() {
        QQuickView view;
        QVERIFY(openApplication(view, QSize(1000, 700)));
        QQuickItem* root = view.rootObject();
        auto* navigation = root->findChild<QQuickItem*>(u"navigation"_qs);
        auto* tabBar = root->findChild<QQuickItem*>(u"tabBar"_qs);

        clickItem(view, itemAt(tabBar, "itemAt", 2));
        auto* entry = root->findChild<QQuickItem*>(u"voiceEntry"_qs);
        QTRY_VERIFY(entry && entry->isVisible());
        clickItem(view, entry);
        QTRY_COMPARE(navigation->property("depth").toInt(), 2);
        auto* page = navigation->property("currentItem").value<QQuickItem*>();
        QTRY_VERIFY(findItem(page, u"rateSlider"_qs));
        QTRY_VERIFY(!navigation->property("busy").toBool());

        QTest::keyClick(&view, Qt::Key_Escape);
        QTRY_COMPARE(navigation->property("depth").toInt(), 1);
        QVERIFY(entry->isVisible());
    }

    void cardsStandInOrder() {
        QQuickView view;
        QVERIFY(openApplication(view, QSize(1000, 1400)));
        QQuickItem* root = view.rootObject();
        clickItem(view, itemAt(root->findChild<QQuickItem*>(u"tabBar"_qs), "itemAt", 2));
        const QStringList order{u"voiceEntry"_qs,       u"notesEntry"_qs,    u"progressEntry"_qs,
                                u"audioEntry"_qs,       u"feedbackEntry"_qs, u"feedbackBoxEntry"_qs,
                                u"updateEntry"_qs,      u"aboutEntry"_qs};
        qreal previous = -1;
        for (const QString& name : order) {
            auto* entry = root->findChild<QQuickItem*>(name);
            QTRY_VERIFY2(entry && entry->isVisible(), qPrintable(name));
            const qreal y = entry->mapToScene({}).y();
            QVERIFY2(y > previous, qPrintable(name));
            previous = y;
        }
    }

    void cardsOpenTheirPages_data() {
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("pageTitle");
        QTest::newRow("notes") << u"notesEntry"_qs << u"我的笔记"_qs;
        QTest::newRow("progress") << u"progressEntry"_qs << u"学习进度"_qs;
        QTest::newRow("feedback box") << u"feedbackBoxEntry"_qs << u"我的反馈箱"_qs;
        QTest::newRow("updates") << u"updateEntry"_qs << u"设置"_qs;
        QTest::newRow("about") << u"aboutEntry"_qs << u"关于"_qs;
    }

    void cardsOpenTheirPages() {
        QFETCH(QString, entryName);
        QFETCH(QString, pageTitle);
        QQuickView view;
        QVERIFY(openApplication(view, QSize(1000, 1400)));
        QQuickItem* root = view.rootObject();
        auto* navigation = root->findChild<QQuickItem*>(u"navigation"_qs);
        clickItem(view, itemAt(root->findChild<QQuickItem*>(u"tabBar"_qs), "itemAt", 2));
        auto* entry = root->findChild<QQuickItem*>(entryName);
        QTRY_VERIFY(entry && entry->isVisible());
        clickItem(view, entry);
        QTRY_COMPARE(navigation->property("depth").toInt(), 2);
        QTRY_VERIFY(!navigation->property("busy").toBool());
        auto* page = navigation->property("currentItem").value<QQuickItem*>();
        QCOMPARE(page->property("title").toString(), pageTitle);
        QTest::keyClick(&view, Qt::Key_Escape);
        QTRY_COMPARE(navigation->property("depth").toInt(), 1);
        QTRY_VERIFY(entry->isVisible());
    }

    void installedRecordingsOpenBetweenNotesAndFeedback() {
        QQuickView view;
        QVERIFY(openApplication(view, QSize(1000, 700)));
        QQuickItem* root = view.rootObject();
        auto* navigation = root->findChild<QQuickItem*>(u"navigation"_qs);
        clickItem(view, itemAt(root->findChild<QQuickItem*>(u"tabBar"_qs), "itemAt", 2));
        auto* entry = root->findChild<QQuickItem*>(u"audioEntry"_qs);
        QTRY_VERIFY(entry && entry->isVisible());
        QCOMPARE(entry->property("subtitle").toString(), u"查看已放入的配音文件（离线播放）"_qs);
        const qreal y = entry->mapToScene({}).y();
        QVERIFY(root->findChild<QQuickItem*>(u"notesEntry"_qs)->mapToScene({}).y() < y);
        QVERIFY(root->findChild<QQuickItem*>(u"feedbackEntry"_qs)->mapToScene({}).y() > y);

        clickItem(view, entry);
        QTRY_COMPARE(navigation->property("depth").toInt(), 2);
        QTRY_VERIFY(!navigation->property("busy").toBool());
        auto* page = navigation->property("currentItem").value<QQuickItem*>();
        QCOMPARE(page->property("title").toString(), u"本机配音"_qs);
        QTRY_VERIFY(findItem(page, u"summaryText"_qs)->isVisible());
        QTest::keyClick(&view, Qt::Key_Escape);
        QTRY_COMPARE(navigation->property("depth").toInt(), 1);
    }

    void feedbackOpensTheSheetWithNoLesson() {
        QQuickView view;
        QVERIFY(openApplication(view, QSize(1000, 700)));
        QQuickItem* root = view.rootObject();
        clickItem(view, itemAt(root->findChild<QQuickItem*>(u"tabBar"_qs), "itemAt", 2));
        auto* entry = root->findChild<QQuickItem*>(u"feedbackEntry"_qs);
        QTRY_VERIFY(entry && entry->isVisible());
        auto* sheet = root->findChild<QObject*>(u"feedbackSheet"_qs);
        sheet->property("viewModel").value<QObject*>()->setProperty("lessonId", u"stale"_qs);
        clickItem(view, entry);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("viewModel").value<QObject*>()->property("lessonId").toString(),
                 QString());
    }

    // The about page makes the desktop launcher; a stand-in "xdg-user-dir" first on PATH
    // names the desktop folder, slowly enough for the busy button to be seen.
    void aboutCreatesTheDesktopShortcut_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("message");
        QTest::newRow("created") << u"desktop"_qs << u"已在桌面创建「青禾书堂」快捷方式"_qs;
        QTest::newRow("folder cannot be made") << u"blocker/desktop"_qs << u"创建失败："_qs;
    }
    void aboutCreatesTheDesktopShortcut() {
        QFETCH(QString, desktop);
        QFETCH(QString, message);
        QTemporaryDir temp;
        QFile blocker(temp.filePath(u"blocker"_qs));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QFile standIn(temp.filePath(u"xdg-user-dir"_qs));
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        standIn.write("#!/bin/sh\nsleep 0.3\necho '" + temp.filePath(desktop).toUtf8() + "'\n");
        standIn.close();
        standIn.setPermissions(standIn.permissions() | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", temp.path().toUtf8() + ':' + path);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

        QQuickView view;
        QVERIFY(openApplication(view, QSize(1000, 700)));
        QQuickItem* root = view.rootObject();
        auto* navigation = root->findChild<QQuickItem*>(u"navigation"_qs);
        clickItem(view, itemAt(root->findChild<QQuickItem*>(u"tabBar"_qs), "itemAt", 2));
        auto* entry = root->findChild<QQuickItem*>(u"aboutEntry"_qs);
        QTRY_VERIFY(entry && entry->isVisible());
        clickItem(view, entry);
        QTRY_COMPARE(navigation->property("depth").toInt(), 2);
        QTRY_VERIFY(!navigation->property("busy").toBool());
        auto* page = navigation->property("currentItem").value<QQuickItem*>();
        QCOMPARE(findItem(page, u"versionLine"_qs)->property("text").toString(),
                 u"版本 1.6.27+149"_qs);

        auto* button = findItem(page, u"shortcutButton"_qs);
        QCOMPARE(button->property("text").toString(), u"在桌面创建快捷方式"_qs);
        clickItem(view, button);
        QTRY_COMPARE(button->property("text").toString(), u"正在创建…"_qs);
        QVERIFY(!button->isEnabled());
        auto* messages = findItem(page, u"messageBar"_qs);
        QTRY_VERIFY(messages->property("text").toString().startsWith(message));
        QVERIFY(messages->isVisible());
        QCOMPARE(button->property("text").toString(), u"在桌面创建快捷方式"_qs);
        QVERIFY(button->isEnabled());
        QCOMPARE(QFile::exists(temp.filePath(desktop + u"/青禾书堂.desktop"_qs)),
                 message.startsWith(u"已在"_qs));
    }
};

QTEST_MAIN(MyScreenTest)
#include "my_screen_test.moc"
