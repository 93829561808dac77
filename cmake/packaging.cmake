# What `cmake --install` and the .deb carry: vorlenta-pack, every player stub that was built and
# the manual page. The Windows stubs come from their own build trees beside this one, when built;
# vorlenta-pack --target finds them all under share/vorlenta/stubs/.
include(GNUInstallDirs)

set(VORLENTA_STUBS_DIR ${CMAKE_INSTALL_DATADIR}/vorlenta/stubs)
set(VORLENTA_WINDOWS_STUB_BUILDS "${PROJECT_SOURCE_DIR}/build-win32;${PROJECT_SOURCE_DIR}/build-win64"
    CACHE STRING "The build trees of the 32-bit and the 64-bit Windows stubs")
list(GET VORLENTA_WINDOWS_STUB_BUILDS 0 windows_stub_build)
list(GET VORLENTA_WINDOWS_STUB_BUILDS 1 windows_x64_stub_build)

install(TARGETS vorlenta-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vorlenta-player RUNTIME DESTINATION ${VORLENTA_STUBS_DIR}/linux)
# Whether a Windows stub is there is asked as it is installed, not at configure time: the Windows
# presets build after this one. A stub that is not there leaves no folder behind, so that the
# package holds exactly the stubs that were built.
foreach(windows_stub IN ITEMS "windows;${windows_stub_build}" "windows-x64;${windows_x64_stub_build}")
    list(GET windows_stub 0 target)
    list(GET windows_stub 1 stub_build)
    install(CODE "
        if(EXISTS \"${stub_build}/vorlenta-player.exe\")
            file(INSTALL \"${stub_build}/vorlenta-player.exe\"
                 DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${VORLENTA_STUBS_DIR}/${target}\"
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
        else()
            message(STATUS \"No ${target} stub in ${stub_build}: the package goes without it\")
        endif()")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/docs/vorlenta-pack.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${VORLENTA_NOTICES_FILE}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlenta)
set(CPACK_PACKAGE_VENDOR "The Vorlenta developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Makes self-contained SWF movie players (vorlenta-pack)")
set(CPACK_PACKAGE_DESCRIPTION
    "vorlenta-pack appends an SWF movie to a Vorlenta player stub, making one program that plays\n"
    "the movie. Stubs for Linux and Windows are included.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Vorlenta developers <vorlenta@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# What vorlenta-pack itself needs; the stubs are data here and run on the receiving machines.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1, zlib1g, liblzma5")
include(CPack)
