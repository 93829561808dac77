# Writes OUTPUT, a C++ source that defines `std::string_view NAMESPACE::NAME()`, declared in
# HEADER, returning the bytes of INPUT. Run with cmake -P. A byte array, since a raw string
# literal could meet its own delimiter.
file(READ ${INPUT} content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.new
     "// Generated from ${INPUT}.\n#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\nnamespace {\n"
     "constexpr char Bytes[] = {\n    ${bytes}};\n}  // namespace\n\n"
     "std::string_view ${NAME}() { return {Bytes, sizeof Bytes}; }\n\n}  // namespace ${NAMESPACE}\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
