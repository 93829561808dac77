# Shared by the Windows cross builds: the including file sets VORLENTA_MINGW_HOST (the mingw-w64
# target triple) and CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VORLENTA_MINGW_HOST}-gcc)
set(CMAKE_CXX_COMPILER ${VORLENTA_MINGW_HOST}-g++)
set(CMAKE_RC_COMPILER ${VORLENTA_MINGW_HOST}-windres)

# Static libraries Debian does not package for mingw, or packages built for speed, come from
# scripts/build-windows-deps.sh; they are searched first, so its zlib wins over Debian's.
get_filename_component(VORLENTA_WINDOWS_DEPS_PREFIX
    "${CMAKE_CURRENT_LIST_DIR}/../build-windows-deps/${VORLENTA_MINGW_HOST}/prefix" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH "${VORLENTA_WINDOWS_DEPS_PREFIX}" /usr/${VORLENTA_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only static libraries are linked, so no DLL has to travel with the stub.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ZLIB_USE_STATIC_LIBS ON)
# FindLibLZMA asks for the encoder too, which the stubs' liblzma leaves out on purpose: they only
# decode, and nothing else of the cross build links liblzma.
set(LIBLZMA_HAS_EASY_ENCODER ON CACHE BOOL "The stubs' liblzma decodes only; nothing encodes")
