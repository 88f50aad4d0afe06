# The WebAssembly builds, made with emscripten's CMake toolchain (./test --web):
#   swimlab.js (+ .wasm)   the program for node, headless runs on the real file system
#   site/                  the page: index.html, its script and style, the program and its data
# Both share the browser backend (platform/web/); neither builds the tests or tools.
option(SWIMLAB_WEB_ASYNCIFY "The page's loop as everywhere, yielding with ASYNCIFY once per display frame" OFF)

# Wasm has no x87 and no flush-to-zero, so the float flags are only these;
# 128-bit SIMD for the rasteriser's vector types.
set(SWIMLAB_WEB_FLAGS -ffp-contract=off -fno-fast-math -msimd128 -Wall -Wextra
    -include ${CMAKE_SOURCE_DIR}/platform/web/BitCast.h)
find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include PATH_SUFFIXES stb REQUIRED NO_CMAKE_FIND_ROOT_PATH)

file(GLOB_RECURSE SWIMLAB_WEB_SOURCES CONFIGURE_DEPENDS
    app/*.cpp creature/*.cpp world/*.cpp engine/*.cpp platform/portable/*.cpp platform/raster/*.cpp
    platform/web/*.cpp)
list(REMOVE_ITEM SWIMLAB_WEB_SOURCES ${CMAKE_SOURCE_DIR}/app/Entry.cpp)
add_library(swimlab_web_core STATIC ${SWIMLAB_WEB_SOURCES})
target_compile_options(swimlab_web_core PUBLIC ${SWIMLAB_WEB_FLAGS})
target_include_directories(swimlab_web_core PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(swimlab_web_core SYSTEM PRIVATE ${STB_INCLUDE_DIR})
if(SWIMLAB_WEB_ASYNCIFY)
    target_compile_definitions(swimlab_web_core PRIVATE SWIMLAB_WEB_ASYNCIFY)
endif()

set(SWIMLAB_WEB_LINK_FLAGS -sALLOW_MEMORY_GROWTH=1 $<$<CONFIG:Release>:-O3>)

# Node 20's own fetch breaks this emscripten's asynchronous loader.
add_executable(swimlab app/Entry.cpp)
target_link_libraries(swimlab PRIVATE swimlab_web_core)
target_link_options(swimlab PRIVATE ${SWIMLAB_WEB_LINK_FLAGS}
    -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
set_target_properties(swimlab PROPERTIES SUFFIX .js)

# The page's program: one instance per run (a loaded save starts another),
# with the data files preloaded where the program looks for them.
set(SWIMLAB_SITE ${CMAKE_BINARY_DIR}/site)
add_executable(swimlab_page app/Entry.cpp)
target_link_libraries(swimlab_page PRIVATE swimlab_web_core)
target_link_options(swimlab_page PRIVATE ${SWIMLAB_WEB_LINK_FLAGS}
    -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createSwimlab -sEXPORTED_RUNTIME_METHODS=FS
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/Data@/Data" "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/main.INI@/main.INI"
    $<$<BOOL:${SWIMLAB_WEB_ASYNCIFY}>:-sASYNCIFY>)
set_target_properties(swimlab_page PROPERTIES OUTPUT_NAME swimlab SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${SWIMLAB_SITE})
file(GLOB SWIMLAB_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Data/*)
set_property(TARGET swimlab_page APPEND PROPERTY LINK_DEPENDS ${SWIMLAB_DATA_FILES} ${CMAKE_SOURCE_DIR}/main.INI)
foreach(file index.html page.js page.css)
    configure_file(${CMAKE_SOURCE_DIR}/platform/web/site/${file} ${SWIMLAB_SITE}/${file} COPYONLY)
endforeach()
