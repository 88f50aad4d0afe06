# The program's version text, "swimlab <project version>" and, in a git
# checkout, " (git <revision>)", with "-modified" when tracked files differ
# from the revision. It is written into a generated source at every build, so a
# new commit shows without configuring again; the file is rewritten only when
# the text changes.
set(SWIMLAB_VERSION_SOURCE ${CMAKE_BINARY_DIR}/generated/Version.cpp)
set(SWIMLAB_VERSION_COMMAND ${CMAKE_COMMAND} -DPROJECT_VERSION=${PROJECT_VERSION} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DOUTPUT=${SWIMLAB_VERSION_SOURCE} -P ${CMAKE_CURRENT_LIST_DIR}/WriteVersion.cmake)
execute_process(COMMAND ${SWIMLAB_VERSION_COMMAND})
add_custom_target(swimlab_version_source COMMAND ${SWIMLAB_VERSION_COMMAND} BYPRODUCTS ${SWIMLAB_VERSION_SOURCE})
add_library(swimlab_version STATIC ${SWIMLAB_VERSION_SOURCE})
add_dependencies(swimlab_version swimlab_version_source)
# Private, so that linking the version gives no layer the whole source tree.
target_include_directories(swimlab_version PRIVATE ${CMAKE_SOURCE_DIR})
