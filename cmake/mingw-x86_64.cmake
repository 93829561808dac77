# The 64-bit Windows player, for the 64-bit Flash Player control.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORLENTA_MINGW_HOST x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
