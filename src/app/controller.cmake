# The player's behaviour, free of any toolkit, so that both front ends share it and the tests drive
# it with fakes. No platform header may enter here: this also builds in the Windows cross build.
add_library(vorlenta_app STATIC
    fs_command.cpp
    link_address.cpp
    link_requests.cpp
    main_form.cpp
    oversize_clamp.cpp
    stable_movie_control.cpp
)
target_include_directories(vorlenta_app PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vorlenta_app PUBLIC vorlenta_movie vorlenta_flash)
