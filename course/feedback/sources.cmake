# Feedback kept on this machine: the report queue and the feedback box.
course_subsystem(feedback
    SOURCES
        feedback_box.cpp feedback_box.h
        feedback_service.cpp feedback_service.h
    QML
        FeedbackBoxScreen.qml
)
