# The 32-bit Windows player, for the 32-bit Flash Player control.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VORLENTA_MINGW_HOST i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
