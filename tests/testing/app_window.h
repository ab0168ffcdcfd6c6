#pragma once

#include "catalog/catalog.h"
#include "data/reader.h"
#include "platform/platform.h"
#include "quick_helpers.h"
#include "shell/main.h"
#include "test_assets.h"
#include "update/update_service.h"

#include <QFileInfo>
#include <QQuickView>
#include <QStandardPaths>
#include <QTest>

// The shipped course and a preferences file of the test's own, for tests that open the
// whole application.
inline void useShippedCourse(const QString& preferencesFile) {
    QStandardPaths::setTestModeEnabled(true);
    TtsExtras::resetForTesting();
    Platform::setAssets(shippedAssets());
    Platform::setPreferences(std::make_shared<JsonFilePreferences>(preferencesFile));
    // The recordings folder goes beside the preferences, never into the user's documents.
    Platform::setDocumentsFolder(QFileInfo(preferencesFile).absolutePath() + u"/Documents"_qs);
    // The start-up update check meets a closed local port, never the publisher.
    UpdateService::Sources updates = UpdateService::builtInSources();
    updates.manifestUrl = QUrl(u"https://127.0.0.1:9/update.json"_qs);
    UpdateService::setSources(updates);
}

// The application in the view as the host shows it, active so that keys reach it.
[[nodiscard]] inline bool openApplication(QQuickView& view, QSize size = QSize(1280, 720)) {
    view.resize(size);
    if (courseModuleMain(&view, 0, nullptr) != 0)
        return false;
    view.show();
    view.requestActivate();
    return QTest::qWaitForWindowActive(&view);
}

// Taps the first era's header, then its first lesson; the lesson screen once it has slid in,
// or null.
inline QQuickItem* openFirstLesson(QQuickView& view) {
    QQuickItem* root = view.rootObject();
    auto* navigation = root->findChild<QQuickItem*>(u"navigation"_qs);
    auto* catalogueScreen = root->findChild<QQuickItem*>(u"courseTab"_qs);
    auto* catalog = catalogueScreen->property("catalog").value<CatalogModel*>();
    auto* list = catalogueScreen->findChild<QQuickItem*>(u"catalogList"_qs);
    if (!QTest::qWaitFor([&] { return catalog->isIndexed() && itemAt(list, "itemAtIndex", 0); }))
        return nullptr;
    clickItem(view, itemAt(list, "itemAtIndex", 0));
    if (!QTest::qWaitFor([&] { return itemAt(list, "itemAtIndex", 1) != nullptr; }))
        return nullptr;
    clickItem(view, itemAt(list, "itemAtIndex", 1));
    if (!QTest::qWaitFor([&] {
            return navigation->property("depth").toInt() == 2 &&
                   !navigation->property("busy").toBool();
        }))
        return nullptr;
    return navigation->property("currentItem").value<QQuickItem*>();
}
