// The yardstick for start-up memory: a minimal Qt Quick Material window, opened the way the
// host opens the application's (a 1280 × 720 QQuickView at (10, 10), mapped transparent and
// made opaque at its first frame), with the reader's Kai fonts registered, showing Chinese
// text in the default CJK font, regular and bold, as the first screen of the application does.

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickView>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    for (const char* face : {"LXGWWenKai-Regular.ttf", "LXGWWenKai-Bold.ttf"}) {
        QFontDatabase::addApplicationFont(QStringLiteral(COURSE_DATA_DIR "/assets/fonts/") +
                                          QLatin1String(face));
    }

    QQuickView window;
    window.setGeometry(10, 10, 1280, 720);
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.setColor(QColor(0xF7, 0xF1, 0xE3));
    window.setTitle(QStringLiteral("最小窗口"));
    window.setSource(QUrl(QStringLiteral("qrc:/qt/qml/MinimalWindow/MinimalWindow.qml")));
    if (window.status() != QQuickView::Ready)
        return 1;
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&window] { window.setOpacity(1.0); },
        Qt::SingleShotConnection);
    window.setOpacity(0.0);
    window.show();
    return app.exec();
}
