// The desktop host: opens the main window hidden, loads the application module from the
// data folder beside the program, and shows the window once the first frame is drawn.

#include "shell/main.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QQuickView>

#include <cstdio>
#include <vector>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    // These name the user's application-data folder, where the preferences live.
    QCoreApplication::setOrganizationName(QStringLiteral("Qinghe"));
    QCoreApplication::setApplicationName(QStringLiteral("course"));
    // Lets the desktop match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(COURSE_APP_ID));

    QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/data/app"));
    const auto entry = reinterpret_cast<CourseModuleEntry>(module.resolve("courseModuleMain"));
    if (!entry) {
        std::fprintf(stderr, "Failed to load the application module: %s\n",
                     qPrintable(module.errorString()));
        return 1;
    }

    std::vector<QByteArray> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        arguments.push_back(argument.toUtf8());
    std::vector<const char*> argumentPointers;
    for (const QByteArray& argument : arguments)
        argumentPointers.push_back(argument.constData());

    QQuickView window;
    window.setGeometry(10, 10, 1280, 720);
    if (entry(&window, int(argumentPointers.size()), argumentPointers.data()) != 0)
        return 1;

    // A window cannot draw while unmapped, so it is mapped fully transparent and made
    // opaque when its first frame has been swapped: nobody sees an empty window.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&window] { window.setOpacity(1.0); },
        Qt::SingleShotConnection);
    window.setOpacity(0.0);
    window.show();
    window.requestActivate();
    return app.exec();
}
