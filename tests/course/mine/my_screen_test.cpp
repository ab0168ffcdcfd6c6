#include "app_window.h"
#include "data/reader.h"
#include "platform/platform.h"
#include "quick_helpers.h"
#include "shell/main.h"
#include "test_assets.h"

#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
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
};

QTEST_MAIN(MyScreenTest)
#include "my_screen_test.moc"
