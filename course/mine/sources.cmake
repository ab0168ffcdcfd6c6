# The personal tab and the pages only it opens.
course_subsystem(mine
    QML
        EntryCard.qml
        MyScreen.qml
)
