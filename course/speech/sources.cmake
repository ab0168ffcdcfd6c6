# Reading aloud: chunk planning for the speech engine.
course_subsystem(speech
    SOURCES
        tts_plan.cpp tts_plan.h
)
