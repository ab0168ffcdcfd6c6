# The platform facilities behind small interfaces, with their real implementations.
course_subsystem(platform
    SOURCES
        asset_bundle.cpp asset_bundle.h
        clock.h
        platform.cpp platform.h
        preferences.cpp preferences.h
        speech_engine.h
        system_speech_engine.cpp
)
