# Controls and the palette shared by the screens.
course_subsystem(controls
    SOURCES
        app_palette.h
    QML
        AppToolBar.qml
        BarBox.qml
        ChoiceChip.qml
        FramedBox.qml
        IconButton.qml
        MessageBar.qml
)
