# Lesson notes: the notes store, its editor sheet and the notes list.
course_subsystem(notes
    SOURCES
        notes_list.cpp notes_list.h
        notes_service.cpp notes_service.h
    QML
        NotesEditorSheet.qml
        NotesListScreen.qml
)
