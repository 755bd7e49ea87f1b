# Writes the web build's index.html (cmake -P): SOURCE is the page folder,
# DIR the ready folder, ZARN_DISPLAY_MODE_FILE and the like the data files'
# names, PALETTE the header of the colours. The style, the code and the
# files the title needs (as hexadecimal text) go into the page, so the title
# is drawn from it alone.
file(READ ${SOURCE}/index.html page)
file(READ ${SOURCE}/page.css css)
file(READ ${SOURCE}/page.js js)
# The code's comments stay in its source: the page carries it without its
# comment lines, a quarter less to load before the title can be drawn.
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" js "${js}")
string(REPLACE "@ZARN_PAGE_CSS@" "${css}" page "${page}")
file(READ ${DIR}/glyphs.bin hex HEX)
string(REPLACE "@ZARN_HEX_glyphs.bin@" "${hex}" page "${page}")
# The data files' names (ZARN_DISPLAY_MODE_FILE and the rest, given by
# cmake/web.cmake from the one list), and the title's three as text.
foreach(var DISPLAY_MODE_FILE COLOR_TITLE_IMAGE MONO_TITLE_IMAGE)
  file(READ ${DIR}/${ZARN_${var}} hex HEX)
  string(REPLACE "@ZARN_HEX_${var}@" "${hex}" page "${page}")
endforeach()
foreach(var DISPLAY_MODE_FILE COLOR_TITLE_IMAGE MONO_TITLE_IMAGE INSTRUCTIONS_IMAGE HIGH_SCORE_FILE)
  string(REPLACE "@ZARN_${var}@" "${ZARN_${var}}" page "${page}")
  string(REPLACE "@ZARN_${var}@" "${ZARN_${var}}" js "${js}")
endforeach()
# The palettes, from the one place they are written (src/console/palette.h,
# PALETTE): each table's hexadecimal numbers between its braces, as a list
# of JavaScript numbers.
file(READ ${PALETTE} palette_header)
foreach(table PcColors HighContrastForegrounds HighContrastBackgrounds)
  if(NOT palette_header MATCHES "k${table} = {([^}]*)}")
    message(FATAL_ERROR "${PALETTE}: no table k${table}")
  endif()
  string(REGEX MATCHALL "0x[0-9A-Fa-f]+" numbers "${CMAKE_MATCH_1}")
  string(REPLACE ";" ", " numbers "${numbers}")
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name "${table}")
  string(TOUPPER "${name}" name)
  string(REPLACE "@ZARN_${name}@" "[${numbers}]" js "${js}")
endforeach()
# Last: the code's own text is not searched for the names above.
string(REPLACE "@ZARN_PAGE_JS@" "${js}" page "${page}")
file(WRITE ${DIR}/index.html.new "${page}")
file(RENAME ${DIR}/index.html.new ${DIR}/index.html)
