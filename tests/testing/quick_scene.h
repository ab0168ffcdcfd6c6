#pragma once

#include "platform/platform.h"
#include "quick_helpers.h"
#include "shell/main.h"
#include "test_assets.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <memory>

// Screens and controls of the module in a window of their own, built from a small QML
// scene (`import Course` gives the module's types), with the shipped assets.
struct QuickScene {
    QQuickView view;
    std::unique_ptr<QQuickItem> scene;

    QuickScene() {
        Platform::setAssets(shippedAssets());
        prepareEngine(*view.engine());
        view.resize(900, 600);
    }

    bool load(const QByteArray& qml) {
        QQmlComponent component(view.engine());
        component.setData(qml, QUrl(u"qrc:/qt/qml/Course/TestScene.qml"_qs));
        scene.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!scene) {
            qWarning() << component.errors();
            return false;
        }
        scene->setParentItem(view.contentItem());
        scene->setSize(view.size());
        view.show();
        view.requestActivate();
        return QTest::qWaitForWindowActive(&view);
    }

    // Looks through the whole window, popups included.
    QQuickItem* item(const QString& name) {
        QQuickItem* found = scene->findChild<QQuickItem*>(name);
        return found ? found : findItem(view.contentItem(), name);
    }
    QString text(const QString& name) { return item(name)->property("text").toString(); }
};
