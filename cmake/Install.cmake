# What `cmake --install` puts under the prefix, and the Debian package CPack
# makes of it. engine/services/WorkingFolder.cpp finds the program's own files
# in this layout: <prefix>/bin/swimlab and <prefix>/share/swimlab/ with
# main.INI and Data/. The Windows installer (scripts/package-windows.sh) ships
# the same layout.
set(SWIMLAB_SHARE_FOLDER share/swimlab)
install(TARGETS swimlab RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/main.INI DESTINATION ${SWIMLAB_SHARE_FOLDER})
# Only the images and font metrics: nothing a run left in the folder ships.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Data DESTINATION ${SWIMLAB_SHARE_FOLDER}
        FILES_MATCHING PATTERN "*.TGA" PATTERN "*.FNT")
if(WIN32 OR CMAKE_CROSSCOMPILING)
    return()
endif()

# A desktop entry, icons in the usual sizes drawn by tools/make_icon, a
# compressed manual page and the documentation Debian expects.
set(SWIMLAB_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(SWIMLAB_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(SWIMLAB_ICON_SIDES 16 22 24 32 48 64 128 256)
set(SWIMLAB_PACKAGING_FILES)
foreach(side ${SWIMLAB_ICON_SIDES})
    set(icon ${SWIMLAB_PACKAGING_OUT}/icons/${side}/swimlab.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${SWIMLAB_PACKAGING_OUT}/icons/${side}
        COMMAND make_icon ${CMAKE_SOURCE_DIR}/Data ${side} ${icon}
        DEPENDS make_icon VERBATIM)
    list(APPEND SWIMLAB_PACKAGING_FILES ${icon})
    install(FILES ${icon} DESTINATION share/icons/hicolor/${side}x${side}/apps)
endforeach()
configure_file(${SWIMLAB_PACKAGING}/swimlab.1 ${SWIMLAB_PACKAGING_OUT}/swimlab.1 @ONLY)
# gzip -n: no name or time stamp in the archive, so every build gives the same bytes.
foreach(page swimlab.1 changelog)
    if(page STREQUAL swimlab.1)
        set(source ${SWIMLAB_PACKAGING_OUT}/swimlab.1)
    else()
        set(source ${SWIMLAB_PACKAGING}/${page})
    endif()
    add_custom_command(OUTPUT ${SWIMLAB_PACKAGING_OUT}/${page}.gz
        COMMAND gzip -9n -c ${source} > ${SWIMLAB_PACKAGING_OUT}/${page}.gz
        DEPENDS ${source})
    list(APPEND SWIMLAB_PACKAGING_FILES ${SWIMLAB_PACKAGING_OUT}/${page}.gz)
endforeach()
add_custom_target(swimlab_packaging_files ALL DEPENDS ${SWIMLAB_PACKAGING_FILES})
install(FILES ${SWIMLAB_PACKAGING}/swimlab.desktop DESTINATION share/applications)
install(FILES ${SWIMLAB_PACKAGING_OUT}/swimlab.1.gz DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${SWIMLAB_PACKAGING}/copyright ${SWIMLAB_PACKAGING_OUT}/changelog.gz
        DESTINATION share/doc/swimlab)
# The reference and the screenshot the README links to, at the same relative paths.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION share/doc/swimlab/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME swimlab)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Swimlab developers <swimlab@swimlab.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive evolution sandbox of swimming creatures")
set(CPACK_PACKAGE_DESCRIPTION "Sixty-four small swimming creatures live in a two-dimensional tank with a
rippling pond. A genetic algorithm breeds them for twenty generations,
unattended; then the user plays with the bred population: pans, zooms, drags
creatures around and sets their goal. One fixed-seed random generator makes
every run reproducible.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' runtime packages (SDL2, not its headers), as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_THREADS 0)
include(CPack)
