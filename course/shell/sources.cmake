# The module's entry, the application root and the three-tab home page.
course_subsystem(shell
    SOURCES
        first_frame_watcher.cpp first_frame_watcher.h
        home_view_model.cpp home_view_model.h
        main.cpp main.h
    QML
        AppRoot.qml
        HomePage.qml
        HomeTabButton.qml
)
