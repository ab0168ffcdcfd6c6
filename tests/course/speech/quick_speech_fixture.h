#pragma once

#include "platform/platform.h"
#include "quick_helpers.h"
#include "shell/main.h"
#include "speech_fixture.h"
#include "test_assets.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

// A screen of the speech subsystem in a window, over the process-wide speech service built
// on a scripted engine and a real preferences file.
struct QuickSpeechFixture {
    SpeechFixture speech;
    QQuickView view;

    QuickSpeechFixture() {
        TtsService::setInstance(std::make_unique<TtsService>(
            speech.engine, speech.prefs, TtsTimeouts{50ms, 50ms, 50ms, 5000ms}));
        Platform::setAssets(shippedAssets());
        Platform::setPreferences(speech.prefs);
        prepareEngine(*view.engine());
        view.resize(900, 600);
    }
    ~QuickSpeechFixture() { TtsService::setInstance(nullptr); }

    TtsService& service() { return TtsService::instance(); }

    std::unique_ptr<QQuickItem> scene;

    // Builds the scene from QML text; `import Course` gives the module's types.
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
        return QTest::qWaitForWindowExposed(&view);
    }
    // Looks through the visual tree too, which holds the delegates of repeaters.
    QQuickItem* item(const QString& name) {
        QQuickItem* found = scene->findChild<QQuickItem*>(name);
        return found ? found : findItem(scene.get(), name);
    }
    QString text(const QString& name) { return item(name)->property("text").toString(); }
};
