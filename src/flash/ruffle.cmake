# The Ruffle binding. The engine and WebKitGTK are a module embedded in the player and loaded
# after its window shows; the player itself links only the loader.
find_package(PkgConfig REQUIRED)
pkg_check_modules(RUFFLE_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(RUFFLE_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)

add_library(vorlenta_web_language STATIC web_language.cpp)
target_include_directories(vorlenta_web_language PUBLIC ${PROJECT_SOURCE_DIR}/src)
set_target_properties(vorlenta_web_language PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_library(vorlenta_ruffle_engine MODULE ruffle_control.cpp)
target_link_libraries(vorlenta_ruffle_engine PRIVATE vorlenta_flash vorlenta_web_language
                                                     PkgConfig::RUFFLE_WEBKIT)
set_target_properties(vorlenta_ruffle_engine PROPERTIES CXX_VISIBILITY_PRESET hidden
                                                        VISIBILITY_INLINES_HIDDEN ON)

add_library(vorlenta_ruffle STATIC ruffle_loader.cpp engine_load_error.cpp)
target_link_libraries(vorlenta_ruffle PUBLIC vorlenta_flash PkgConfig::RUFFLE_GTK ${CMAKE_DL_LIBS})
