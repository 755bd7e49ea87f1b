# Turns a text file into a C++ source that holds its bytes, so the program
# needs no data file for it at run time. Run with -DINPUT, -DOUTPUT, -DSYMBOL.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}
"// Generated from ${INPUT}; edit that file instead.\n"
"#include <cstddef>\n"
"namespace zarn {\n"
"extern const char ${SYMBOL}[];\n"
"extern const std::size_t ${SYMBOL}Size;\n"
"const char ${SYMBOL}[] = {\n${bytes}0};\n"
"const std::size_t ${SYMBOL}Size = ${size};\n"
"}  // namespace zarn\n")
