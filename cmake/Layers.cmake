# The program's layers as libraries (see "Layout" in docs/architecture.md). Each layer's
# library links only the layers below it, and compiles against an include
# folder of its own that holds links to its own headers and to those of the
# layers below, and to nothing else: an include of a later layer's header is
# a missing file, and the build stops there. Every header (.h) is also
# compiled on its own in its layer, so a header that no source of the layer
# includes is held to the same order.

set(SWIMLAB_LAYER_HEADER_ROOT ${CMAKE_BINARY_DIR}/layer-headers)
file(REMOVE_RECURSE ${SWIMLAB_LAYER_HEADER_ROOT})

# swimlab_headers(NAME PATTERN... [EXCLUDE FILE...]): the header set NAME
# (SWIMLAB_<NAME>_HEADERS, absolute paths) of the files the patterns match.
function(swimlab_headers name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "EXCLUDE")
    list(TRANSFORM ARG_UNPARSED_ARGUMENTS PREPEND ${CMAKE_SOURCE_DIR}/)
    file(GLOB headers CONFIGURE_DEPENDS ${ARG_UNPARSED_ARGUMENTS})
    foreach(excluded ${ARG_EXCLUDE})
        get_filename_component(excluded ${excluded} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
        list(REMOVE_ITEM headers ${excluded})
    endforeach()
    set(SWIMLAB_${name}_HEADERS ${headers} PARENT_SCOPE)
endfunction()

# swimlab_include_tree(TARGET NAME...): TARGET includes the header sets NAME…
# and nothing else of the program.
function(swimlab_include_tree target)
    set(tree ${SWIMLAB_LAYER_HEADER_ROOT}/${target})
    foreach(name ${ARGN})
        if(NOT DEFINED SWIMLAB_${name}_HEADERS)
            message(FATAL_ERROR "no header set ${name}")
        endif()
        foreach(header ${SWIMLAB_${name}_HEADERS})
            file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${header})
            get_filename_component(folder ${tree}/${path} DIRECTORY)
            file(MAKE_DIRECTORY ${folder})
            file(CREATE_LINK ${header} ${tree}/${path} SYMBOLIC)
        endforeach()
    endforeach()
    target_include_directories(${target} PRIVATE ${tree})
endfunction()

# swimlab_layer(TARGET SOURCES FILE... | GLOB PATTERN..., SEES NAME..., [OWN NAME], [LINKS LIBRARY...]):
# the static library TARGET of the sources, which include the header sets
# SEES and link LINKS. Each header of the set OWN, the layer's own, is
# compiled on its own with the same includes.
function(swimlab_layer target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OWN" "SOURCES;GLOB;SEES;LINKS")
    set(sources ${ARG_SOURCES})
    if(ARG_GLOB)
        list(TRANSFORM ARG_GLOB PREPEND ${CMAKE_SOURCE_DIR}/)
        file(GLOB globbed CONFIGURE_DEPENDS ${ARG_GLOB})
        list(APPEND sources ${globbed})
    endif()
    add_library(${target} STATIC ${sources})
    swimlab_include_tree(${target} ${ARG_SEES})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})

    set(checks)
    set(headers ${SWIMLAB_${ARG_OWN}_HEADERS})
    list(FILTER headers INCLUDE REGEX "\\.h$") # inline parts (.inl) are only parts of a source
    foreach(header ${headers})
        file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${header})
        set(check ${CMAKE_BINARY_DIR}/header-checks/${target}/${path}.cpp)
        file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${path}\"\n")
        list(APPEND checks ${check})
    endforeach()
    # A backend's headers are seen by its own builds only: they are always checked.
    if(checks AND (SWIMLAB_HEADER_CHECKS OR ARG_OWN MATCHES "^BACKEND_"))
        add_library(${target}_headers OBJECT ${checks})
        swimlab_include_tree(${target}_headers ${ARG_SEES})
        add_dependencies(${target} ${target}_headers)
    endif()
endfunction()
