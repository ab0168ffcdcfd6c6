# What every layer uses: result records, JSON helpers, ECMAScript regular expressions.
course_subsystem(base
    SOURCES
        result.h
        json.cpp json.h json_decoder.cpp
        ecma_regex.cpp ecma_regex.h
)
