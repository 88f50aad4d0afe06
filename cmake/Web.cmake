# The WebAssembly programs (./test --web), linked from the same layer
# libraries as every build, with the web window backend (platform/web/):
#   swimlab.js (+ .wasm)   the program for node: headless runs on the real file system
#   site/                  the page: index.html, its script and style, the program and its data
set(SWIMLAB_WEB_LINK_FLAGS -sALLOW_MEMORY_GROWTH=1 $<$<CONFIG:Release>:-O3>)

# Node 20's own fetch breaks this emscripten's asynchronous loader.
target_link_options(swimlab PRIVATE ${SWIMLAB_WEB_LINK_FLAGS}
    -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
set_target_properties(swimlab PROPERTIES SUFFIX .js)

# The page's program: one instance per run (a loaded save starts another),
# with the data files preloaded where the program looks for them.
set(SWIMLAB_SITE ${CMAKE_BINARY_DIR}/site)
add_executable(swimlab_page app/Entry.cpp)
swimlab_include_tree(swimlab_page PLATFORM FLOAT_MATH SERVICES GRAPHICS TEXT CREATURE WORLD APP)
target_link_libraries(swimlab_page PRIVATE swimlab_app)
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
