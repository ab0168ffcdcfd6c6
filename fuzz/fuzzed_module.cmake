# The lower folders of the module compiled again, with AddressSanitizer, UndefinedBehavior-
# Sanitizer and the fuzzer's coverage instrumentation, into the static library course_fuzzed:
# the module itself hides its symbols, and Qt is not instrumented. Included from
# course/CMakeLists.txt, so every package a subsystem found is in scope here.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang: configure with CXX=clang++")
endif()

# Without the indirect-call type check: clang 14 cannot emit it for coroutines compiled with
# coverage instrumentation ("Cannot represent a difference across sections").
set(sanitizers
    -fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined)

set(fuzzed_sources "")
foreach(folder base platform data)
    get_property(sources GLOBAL PROPERTY COURSE_SOURCES_${folder})
    list(APPEND fuzzed_sources ${sources})
endforeach()

add_library(course_fuzzed STATIC ${fuzzed_sources})
target_include_directories(course_fuzzed PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR} # app_export.h
)
# A static build: APP_EXPORT marks nothing.
target_compile_definitions(course_fuzzed PUBLIC APP_STATIC_DEFINE)
target_compile_options(course_fuzzed PUBLIC ${sanitizers} -fno-omit-frame-pointer -g
                       PRIVATE -fsanitize=fuzzer-no-link)
target_link_options(course_fuzzed PUBLIC ${sanitizers})
# What the module links, but Qt's private modules, which the QML type registration alone uses.
get_target_property(module_libraries app LINK_LIBRARIES)
list(FILTER module_libraries EXCLUDE REGEX "Private$")
target_link_libraries(course_fuzzed PUBLIC ${module_libraries})
