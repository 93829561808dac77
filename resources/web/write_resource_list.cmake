# Writes the GResource list: the page and the Ruffle files it is served (as listed in
# CMakeLists.txt), the artwork, our engine module and the third-party notices.
string(REPLACE "|" ";" PAGE_FILES "${PAGE_FILES}")
string(REPLACE "|" ";" RUFFLE_FILES "${RUFFLE_FILES}")
string(REPLACE "|" ";" ARTWORK_FILES "${ARTWORK_FILES}")

set(entries "")
foreach(name ${PAGE_FILES})
    string(APPEND entries "    <file compressed=\"true\" alias=\"web/${name}\">${name}</file>\n")
endforeach()
foreach(name ${RUFFLE_FILES})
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
