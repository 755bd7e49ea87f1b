# The web build (Emscripten, preset `web`): a static folder web/ with the
# page (its code, style, glyphs and title images inside, cmake/web_page.cmake),
# the program as .js and .wasm, the glyphs and the data files, the companion
# (cmake/companion.cmake), the web app manifest and a service worker that
# keeps them all for offline visits (cmake/web_offline.cmake).
# Any static host can serve it; ./play web serves it compressed on
# 127.0.0.1:8080.
#
# scrtool is built for node as well (reading and writing the real files), so
# the data files come from the same sources and rules as in the terminal
# build.

set(ZARN_GAME_DIR ${CMAKE_BINARY_DIR}/web)
file(MAKE_DIRECTORY ${ZARN_GAME_DIR})

# Exceptions carry the program's exit and its failures.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# This Emscripten's libc++ has no std::bit_cast; the header supplies it.
add_compile_options(-include ${CMAKE_SOURCE_DIR}/src/console/web/bit_cast_compat.h)

include(${CMAKE_SOURCE_DIR}/cmake/sources.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/data_files.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/bank.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/json.cmake)

add_library(zarn_cp437 STATIC ${ZARN_CP437_SOURCES})
target_include_directories(zarn_cp437 PUBLIC src)

# The importers, for the page to open a spreadsheet's or a quiz site's file
# as a pack.
add_library(zarn_import STATIC ${ZARN_IMPORT_SOURCES})
target_include_directories(zarn_import PUBLIC src)
target_link_libraries(zarn_import PUBLIC zarn_cp437 PRIVATE zarn_json)

# The game's portable code, the web platform with the speaker's frequency
# rule, and the web's main with the opening of packs: the lists of the
# terminal build (without its POSIX files and platforms). The page calls
# the main's two exports for packs (zarn_refuse_by_size, zarn_open_pack).
add_executable(zarnovelle ${ZARN_CORE_SOURCES} ${ZARN_BANK_SOURCES} ${ZARN_BANK_GENERATED} ${ZARN_WEB_SOURCES}
                          ${ZARN_WEB_MAIN_SOURCES} ${ZARN_OPENED_PACK_SOURCES})
target_include_directories(zarnovelle PRIVATE src)
target_link_libraries(zarnovelle PRIVATE zarn_cp437 zarn_import zarn_json)
target_link_options(zarnovelle PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH
  -sEXPORTED_RUNTIME_METHODS=UTF16ToString,UTF8ToString -sEXPORTED_FUNCTIONS=_main,_malloc,_free)
set_target_properties(zarnovelle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZARN_GAME_DIR})

add_subdirectory(tools)
# One file: this Emscripten would fetch() a separate .wasm, which node cannot.
foreach(tool scrtool companiontool)
  target_link_options(${tool} PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sSINGLE_FILE=1)
endforeach()
include(${CMAKE_SOURCE_DIR}/cmake/companion.cmake)
add_subdirectory(assets)

# The glyphs: code page 437 in order, 16 rows of 8 pixels each, taken from
# the VGA console fonts of Debian's console-setup-linux.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZARN_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "Where the PSF console fonts are")
add_custom_command(
  OUTPUT ${ZARN_GAME_DIR}/glyphs.bin
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/web_glyphs.py
          ${CMAKE_SOURCE_DIR}/src/console/cp437.cc ${ZARN_CONSOLE_FONTS}
          ${ZARN_GAME_DIR}/glyphs.bin
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web_glyphs.py ${CMAKE_SOURCE_DIR}/src/console/cp437.cc
  COMMENT "Building the glyphs")

set(ZARN_PAGE_FILES index.html packs.js manifest.webmanifest icon.svg)
set(ZARN_PAGE_OUTPUTS ${ZARN_GAME_DIR}/index.html)
add_custom_command(
  OUTPUT ${ZARN_GAME_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/src/console/web/page -DDIR=${ZARN_GAME_DIR}
          -DZARN_DISPLAY_MODE_FILE=${ZARN_DISPLAY_MODE_FILE}
          -DZARN_COLOR_TITLE_IMAGE=${ZARN_COLOR_TITLE_IMAGE}
          -DZARN_MONO_TITLE_IMAGE=${ZARN_MONO_TITLE_IMAGE}
          -DZARN_INSTRUCTIONS_IMAGE=${ZARN_INSTRUCTIONS_IMAGE}
          -DZARN_HIGH_SCORE_FILE=${ZARN_HIGH_SCORE_FILE}
          -DPALETTE=${CMAKE_SOURCE_DIR}/src/console/palette.h
          -P ${CMAKE_SOURCE_DIR}/cmake/web_page.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/web_page.cmake ${CMAKE_SOURCE_DIR}/src/console/palette.h
          ${CMAKE_SOURCE_DIR}/src/console/web/page/index.html
          ${CMAKE_SOURCE_DIR}/src/console/web/page/page.js
          ${CMAKE_SOURCE_DIR}/src/console/web/page/page.css
          ${ZARN_GAME_DIR}/glyphs.bin ${ZARN_GAME_DIR}/${ZARN_DISPLAY_MODE_FILE}
          ${ZARN_GAME_DIR}/${ZARN_COLOR_TITLE_IMAGE} ${ZARN_GAME_DIR}/${ZARN_MONO_TITLE_IMAGE} game_data
  COMMENT "Writing the page")
# The companion, which the page's bar links to.
add_custom_command(
  OUTPUT ${ZARN_GAME_DIR}/companion.html
  COMMAND ${CMAKE_COMMAND} -E copy ${ZARN_COMPANION_HTML} ${ZARN_GAME_DIR}/companion.html
  DEPENDS ${ZARN_COMPANION_HTML})
list(APPEND ZARN_PAGE_OUTPUTS ${ZARN_GAME_DIR}/companion.html)
# packs.js, the page's code for packs, comes after the title (page.js asks
# for it then), so it stays out of index.html.
foreach(file packs.js manifest.webmanifest icon.svg)
  add_custom_command(
    OUTPUT ${ZARN_GAME_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/console/web/page/${file}
            ${ZARN_GAME_DIR}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/src/console/web/page/${file})
  list(APPEND ZARN_PAGE_OUTPUTS ${ZARN_GAME_DIR}/${file})
endforeach()

# The service worker keeps every file of the folder for a second visit,
# offline too.
set(ZARN_OFFLINE_FILES ${ZARN_PAGE_FILES} companion.html glyphs.bin zarnovelle.js zarnovelle.wasm
                       ${ZARN_DATA_FILE_NAMES})
set(ZARN_OFFLINE_INPUTS)
foreach(file ${ZARN_OFFLINE_FILES})
  # The .wasm is linked with the .js and has no rule of its own to depend on.
  if(NOT file STREQUAL zarnovelle.wasm)
    list(APPEND ZARN_OFFLINE_INPUTS ${ZARN_GAME_DIR}/${file})
  endif()
endforeach()
string(REPLACE ";" "\\;" ZARN_OFFLINE_ARG "${ZARN_OFFLINE_FILES}")
add_custom_command(
  OUTPUT ${ZARN_GAME_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DDIR=${ZARN_GAME_DIR} -DTEMPLATE=${CMAKE_SOURCE_DIR}/src/console/web/page/sw.js
          "-DFILES=${ZARN_OFFLINE_ARG}" -P ${CMAKE_SOURCE_DIR}/cmake/web_offline.cmake
  DEPENDS ${ZARN_OFFLINE_INPUTS} zarnovelle game_data ${CMAKE_SOURCE_DIR}/src/console/web/page/sw.js
          ${CMAKE_SOURCE_DIR}/cmake/web_offline.cmake
  COMMENT "Writing the service worker")
add_custom_target(web_page ALL DEPENDS ${ZARN_PAGE_OUTPUTS} ${ZARN_GAME_DIR}/glyphs.bin
                                       ${ZARN_GAME_DIR}/sw.js)
