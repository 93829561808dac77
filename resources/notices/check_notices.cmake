# Regenerates the notices from the components on this machine and compares them with the kept
# file; a difference names the command that brings the kept file up to date.
foreach(needed /usr/include/zlib.h /usr/share/doc/gcc-12-base/copyright
               /usr/share/doc/mingw-w64-common/copyright)
    if(NOT EXISTS ${needed})
        message("SKIPPED: ${needed} is not on this machine (scripts/install-deps.sh windows)")
        return()
    endif()
endforeach()

set(command ${PYTHON} ${GENERATOR} --license ${LICENSE} --ruffle ${RUFFLE_DIR}
    --zlib-header /usr/include/zlib.h --gcc-copyright /usr/share/doc/gcc-12-base/copyright
    --mingw-copyright /usr/share/doc/mingw-w64-common/copyright)
execute_process(COMMAND ${command} ${OUTPUT} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the notices could not be generated")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${KEPT} RESULT_VARIABLE differ)
if(differ)
    list(JOIN command " " shown)
    message(FATAL_ERROR "${KEPT} is out of date; regenerate it with:\n  ${shown} ${KEPT}")
endif()
