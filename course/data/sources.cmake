# The course records and the readers of the shipped assets: course data, script-literal
# tables, artefact data, recording manifest, and a lesson's speech text.
course_subsystem(data
    SOURCES
        audio_manifest.cpp audio_manifest.h
        bible_books.cpp
        course.cpp course.h
        marked_text.cpp marked_text.h
        lesson_handle.h
        lesson_speech.cpp lesson_speech.h
        pending_course.cpp pending_course.h
        reader.cpp reader.h reader_literals.cpp
        real_img_data.cpp real_img_data.h
        speech_map.cpp speech_map.h
)
