# The Ruffle binding: the engine on a page of our own in a WebKitGTK view.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)

add_library(vorlenta_web_language STATIC web_language.cpp)
target_include_directories(vorlenta_web_language PUBLIC ${PROJECT_SOURCE_DIR}/src)

add_library(vorlenta_ruffle STATIC ruffle_control.cpp)
target_link_libraries(vorlenta_ruffle PUBLIC vorlenta_flash vorlenta_web_language
                                             PkgConfig::WEBKIT)
