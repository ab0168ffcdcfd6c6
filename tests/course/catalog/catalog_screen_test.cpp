#include "catalog/catalog.h"
#include "quick_helpers.h"
#include "shell/main.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

const char* const kCourse = R"([
  {"id":"a","name":{"zh":"夏商"},"lessons":[{"id":"l1","title":{"zh":"大禹治水"},"name":{"zh":"大禹"}}]}
])";

} // namespace

// The course tab as a reader sees it while the course loads, after it failed and once it
// is there, with something typed into the search field.
class CatalogScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(u"qrc:/"_qs)); }
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void typingKeepsTheLoadingStateOrTheError_data() {
        QTest::addColumn<QString>("outcome"); // "loading", "failed" or "ready"
        QTest::addColumn<QString>("shown");   // the one body element that is shown
        QTest::newRow("still loading") << "loading"
                                       << "loadingIndicator";
        QTest::newRow("load failed") << "failed"
                                     << "loadFailed";
        QTest::newRow("loaded, nothing matches") << "ready"
                                                 << "noMatch";
    }

    void typingKeepsTheLoadingStateOrTheError() {
        QFETCH(QString, outcome);
        QFETCH(QString, shown);
        PendingCourse pending;
        QQuickView view;
        prepareEngine(*view.engine());
        view.setInitialProperties({{u"course"_qs, QVariant::fromValue(&pending)}});
        view.setSource(QUrl(u"qrc:/qt/qml/Course/CatalogScreen.qml"_qs));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        view.resize(800, 600);
        view.show();
        view.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&view));

        if (outcome == u"failed"_qs)
            pending.settle(Result<Eras>::fail(u"assets/data.json: no such file"_qs));
        else if (outcome == u"ready"_qs)
            pending.settle(CourseData::parse(QString::fromUtf8(kCourse)));

        auto* search = view.rootObject()->findChild<QQuickItem*>(u"searchField"_qs);
        QVERIFY(search);
        search->forceActiveFocus();
        typeText(view, "qin");
        QCOMPARE(search->property("text").toString(), u"qin"_qs);

        const QStringList bodies{u"loadingIndicator"_qs, u"loadFailed"_qs, u"noMatch"_qs};
        for (const QString& body : bodies) {
            auto* loader = view.rootObject()->findChild<QQuickItem*>(body);
            QVERIFY(loader);
            // Only the shown state's element exists, so nothing hidden reaches a screen reader.
            const bool exists = loader->property("item").value<QQuickItem*>() != nullptr;
            QVERIFY2(exists == (body == shown), qPrintable(body));
        }
        const QStringList texts = textsUnder(view.rootObject());
        QCOMPARE(texts.contains(u"没有找到匹配的课文"_qs), shown == u"noMatch"_qs);
        QCOMPARE(texts.contains(u"课程数据加载失败"_qs), shown == u"loadFailed"_qs);
        if (shown == u"loadFailed"_qs)
            QVERIFY(texts.contains(u"assets/data.json: no such file"_qs));
        auto* list = view.rootObject()->findChild<QQuickItem*>(u"catalogList"_qs);
        QVERIFY(!list->isVisible());
        auto* foldAll = view.rootObject()->findChild<QQuickItem*>(u"foldAllButton"_qs);
        QCOMPARE(foldAll->isVisible(), outcome == u"ready"_qs);
    }
};

QTEST_MAIN(CatalogScreenTest)
#include "catalog_screen_test.moc"
