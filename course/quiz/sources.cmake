# The lesson quiz: its questions, the answers kept per lesson, the quiz block and the
# learning-progress page.
course_subsystem(quiz
    SOURCES
        quiz_answers.cpp quiz_answers.h
        quiz_model.cpp quiz_model.h
        quiz_progress.cpp quiz_progress.h
        quiz_questions.cpp quiz_questions.h
    QML
        QuizBlock.qml
        QuizOption.qml
        QuizProgressScreen.qml
)
