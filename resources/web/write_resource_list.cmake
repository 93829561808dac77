# Writes the GResource list: the page, Ruffle's scripts and engines (not its source maps), the
# artwork, our engine module and the third-party notices. Ruffle's file names carry content hashes, so they are read from the installed package.
string(REPLACE "|" ";" PAGE_FILES "${PAGE_FILES}")
string(REPLACE "|" ";" ARTWORK_FILES "${ARTWORK_FILES}")
file(GLOB ruffle_files RELATIVE ${RUFFLE_DIR} ${RUFFLE_DIR}/*.js ${RUFFLE_DIR}/*.wasm)
list(SORT ruffle_files)
if(NOT ruffle_files)
    message(FATAL_ERROR "no Ruffle files in ${RUFFLE_DIR}")
endif()

set(entries "")
foreach(name ${PAGE_FILES})
    string(APPEND entries "    <file compressed=\"true\" alias=\"web/${name}\">${name}</file>\n")
endforeach()
foreach(name ${ruffle_files})
    string(APPEND entries "    <file compressed=\"true\" alias=\"web/ruffle/${name}\">${name}</file>\n")
endforeach()
foreach(path ${ARTWORK_FILES})
    get_filename_component(name ${path} NAME)
    string(APPEND entries "    <file compressed=\"true\" alias=\"artwork/${name}\">${name}</file>\n")
endforeach()

string(APPEND entries
       "    <file compressed=\"true\" alias=\"engine/${ENGINE_FILE}\">${ENGINE_FILE}</file>\n")
# Left uncompressed, so that the notices can be found in the stub as they are.
get_filename_component(notices_name ${NOTICES_FILE} NAME)
string(APPEND entries "    <file alias=\"notices/${notices_name}\">${notices_name}</file>\n")

file(WRITE ${OUTPUT}.new
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/vorlenta\">\n"
     "${entries}  </gresource>\n</gresources>\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
