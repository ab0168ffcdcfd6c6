# Configures and builds the check program with the mingw-w64 toolchain; fails on any error.
# Run as: cmake -DSOURCE_DIR=… -DBINARY_DIR=… -DTOOLCHAIN=… -DCOURSE_DIR=… -DGENERATOR=…
#         [-DLAUNCHER=ccache] -P build_check.cmake
set(configure_arguments -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCOURSE_DIR=${COURSE_DIR})
if(LAUNCHER)
    list(APPEND configure_arguments -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} ${configure_arguments} RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring with ${TOOLCHAIN} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "building the SAPI voice core for Windows failed")
endif()
