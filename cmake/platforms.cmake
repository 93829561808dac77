# The platform axis: each system the player is built for is one list here, of
#   FRONT_END     its folders of src/app: the window, and what the program asks of the system;
#   ENGINE_HOSTS  its folders of src/flash: the hosts of the engines that play the movie;
#   FILE_LAYER    its sources of src/movie that reach files and random numbers, with the
#                 FILE_LAYER_LIBRARIES and FILE_LAYER_DEFINITIONS they need;
#   TESTS         its folder of tests;
#   COMPILE_OPTIONS, LINK_OPTIONS  for everything built for it.
# A new platform (macOS, say) adds its list, the folders the list names, and its case below.

set(VORLENTA_PLATFORM_LINUX
    FRONT_END linux gtk
    ENGINE_HOSTS ruffle/webkitgtk
    FILE_LAYER native_files_linux.cpp folder_content_linux.cpp system_random_linux.cpp
    TESTS tests
)

set(VORLENTA_PLATFORM_WINDOWS
    FRONT_END win32
    ENGINE_HOSTS activex ruffle/webview2
    FILE_LAYER native_files_win32.cpp folder_content_win32.cpp system_random_win32.cpp
               wide_text_win32.cpp
    # The Windows build links a static liblzma, whose header otherwise declares dllimport.
    FILE_LAYER_DEFINITIONS LZMA_API_STATIC
    FILE_LAYER_LIBRARIES bcrypt
    # The cross build makes only the stub; its end-to-end tests run on the host.
    TESTS tests/win32
    # Nothing asks a Windows program of ours for a type at run time (no dynamic_cast, no typeid),
    # and without RTTI a stub carries no type name for every class and lambda with a vtable.
    # Exceptions are still caught by type. Every function and object goes in a section of its
    # own, which the linker drops when nothing reaches it: what a library of ours holds for
    # another host or player stays out of a stub.
    COMPILE_OPTIONS $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti> -ffunction-sections -fdata-sections
    LINK_OPTIONS -Wl,--gc-sections
)

if(WIN32)
    set(VORLENTA_PLATFORM WINDOWS)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(VORLENTA_PLATFORM LINUX)
else()
    message(FATAL_ERROR "Vorlenta has no platform list for ${CMAKE_SYSTEM_NAME}")
endif()

# VORLENTA_FRONT_END, VORLENTA_ENGINE_HOSTS, VORLENTA_FILE_LAYER, ... of the platform being built.
cmake_parse_arguments(VORLENTA ""  ""
    "FRONT_END;ENGINE_HOSTS;FILE_LAYER;FILE_LAYER_LIBRARIES;FILE_LAYER_DEFINITIONS;TESTS;COMPILE_OPTIONS;LINK_OPTIONS"
    ${VORLENTA_PLATFORM_${VORLENTA_PLATFORM}})
