# The course tab: the era-grouped, searchable catalogue.
course_subsystem(catalog
    SOURCES
        catalog.cpp catalog.h
    QML
        CatalogEraHeader.qml
        CatalogLessonRow.qml
        CatalogLoadFailed.qml
        CatalogScreen.qml
)
