# Fails when a file of the application module includes a header from a folder above its own.
# Run as: cmake -DMODULE_DIR=<course folder> -P check_layers.cmake
#
# The folders from the bottom up; a folder may include from its own folder and from any
# folder of a lower rank, never from its rank or above. Screens sit above the services
# they use, and the shell above every screen.
set(layer_ranks
    base=0
    platform=1
    data=2
    speech=3 recordings=3 notes=3 feedback=3 quiz=3 update=3
    controls=4
    catalog=5 lesson=5 live=5 mine=5
    shell=6)

foreach(entry IN LISTS layer_ranks)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 folder)
    list(GET pair 1 rank)
    set(rank_of_${folder} ${rank})
endforeach()

get_filename_component(MODULE_DIR "${MODULE_DIR}" ABSOLUTE)
file(GLOB_RECURSE sources RELATIVE "${MODULE_DIR}" "${MODULE_DIR}/*.h" "${MODULE_DIR}/*.cpp")
set(problems "")
foreach(source IN LISTS sources)
    string(REGEX MATCH "^[^/]+" folder "${source}")
    if(folder STREQUAL source)
        string(APPEND problems "${source}: lies outside every subsystem folder\n")
        continue()
    endif()
    if(NOT DEFINED rank_of_${folder})
        string(APPEND problems "${source}: folder '${folder}' has no rank in check_layers.cmake\n")
        continue()
    endif()
    # A bare name must be a header of the file's own folder (or generated, like app_export.h),
    # so that every reach into another folder is written out and checked below.
    file(STRINGS "${MODULE_DIR}/${source}" bare_includes REGEX "^#include \"[^\"/]+\"")
    foreach(line IN LISTS bare_includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*$" "\\1" header "${line}")
        file(GLOB elsewhere "${MODULE_DIR}/*/${header}")
        if(elsewhere AND NOT EXISTS "${MODULE_DIR}/${folder}/${header}")
            string(APPEND problems "${source}: names ${header} of another folder without its folder\n")
        endif()
    endforeach()
    file(STRINGS "${MODULE_DIR}/${source}" includes REGEX "^#include \"[^\"]+/[^\"]+\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^/\"]+)/.*$" "\\1" target "${line}")
        if(target STREQUAL folder OR NOT DEFINED rank_of_${target})
            continue()
        endif()
        if(NOT rank_of_${target} LESS rank_of_${folder})
            string(APPEND problems "${source}: ${folder} may not include ${line}\n")
        endif()
    endforeach()
endforeach()

if(problems)
    message(FATAL_ERROR "Includes that reach up or sideways:\n${problems}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files, every include points down")
