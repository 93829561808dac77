# ShockwaveFlash1 on Windows: our own OLE container for the Shockwave Flash ActiveX control.
add_library(vorlenta_flash_activex STATIC
    activex_control.cpp
    hresult_error.cpp
    ole_site.cpp
)
target_include_directories(vorlenta_flash_activex PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(vorlenta_flash_activex PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_link_libraries(vorlenta_flash_activex PUBLIC vorlenta_flash ole32 oleaut32 uuid)
