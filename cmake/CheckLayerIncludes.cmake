# Run by the test Layers.AnIncludeAgainstTheOrderFailsTheBuild:
#   cmake -DCOMPILER=… -DTREES=… -DPROBE_DIR=… -P CheckLayerIncludes.cmake
# CASES is a list of "LIBRARY|ALLOWED_HEADER|FORBIDDEN_HEADER". Compiled
# with the library's include folder, a source that includes the allowed
# header compiles and one that includes the forbidden one stops at a missing
# file.
cmake_minimum_required(VERSION 3.20)
file(MAKE_DIRECTORY ${PROBE_DIR})
set(failures "")
foreach(case ${CASES})
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 library)
    list(GET fields 1 allowed)
    list(GET fields 2 forbidden)
    foreach(kind allowed forbidden)
        set(header ${${kind}})
        set(probe ${PROBE_DIR}/${library}-${kind}.cpp)
        file(WRITE ${probe} "#include \"${header}\"\n")
        execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${TREES}/${library} ${probe}
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(kind STREQUAL "allowed" AND NOT result EQUAL 0)
            string(APPEND failures "${library}: including ${header} failed:\n${output}\n")
        elseif(kind STREQUAL "forbidden" AND (result EQUAL 0 OR NOT output MATCHES "${header}"))
            string(APPEND failures "${library}: including ${header} did not stop at a missing file:\n${output}\n")
        endif()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
