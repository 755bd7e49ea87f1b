# The data files' names for the build, the install and the web page, read
# from the one list in src/app/data_files.h:
#   ZARN_DATA_FILE_NAMES    every file of a ready game folder
#   ZARN_PLAYER_FILE_NAMES  monitor.dat and highscor.sys, seeded once
#   ZARN_SCREEN_IMAGE_NAMES the screen images, shipped read-only
#   ZARN_DISPLAY_MODE_FILE, ZARN_HIGH_SCORE_FILE, ZARN_COLOR_TITLE_IMAGE,
#   ZARN_MONO_TITLE_IMAGE, ZARN_INSTRUCTIONS_IMAGE  each by itself
set(ZARN_DATA_FILES_HEADER ${CMAKE_SOURCE_DIR}/src/app/data_files.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZARN_DATA_FILES_HEADER})
file(STRINGS ${ZARN_DATA_FILES_HEADER} zarn_name_lines
     REGEX "^inline constexpr char k[A-Za-z]+\\[\\] = \"[^\"]+\";")
foreach(line ${zarn_name_lines})
  string(REGEX REPLACE "^inline constexpr char k([A-Za-z]+)\\[\\] = \"([^\"]+)\";.*$" "\\1;\\2"
         pair "${line}")
  list(GET pair 0 constant)
  list(GET pair 1 name)
  # kColorTitleImage -> ZARN_COLOR_TITLE_IMAGE
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" constant "${constant}")
  string(TOUPPER "${constant}" constant)
  set(ZARN_${constant} ${name})
endforeach()
set(ZARN_PLAYER_FILE_NAMES ${ZARN_DISPLAY_MODE_FILE} ${ZARN_HIGH_SCORE_FILE})
set(ZARN_SCREEN_IMAGE_NAMES ${ZARN_COLOR_TITLE_IMAGE} ${ZARN_MONO_TITLE_IMAGE}
                            ${ZARN_INSTRUCTIONS_IMAGE})
set(ZARN_DATA_FILE_NAMES ${ZARN_DISPLAY_MODE_FILE} ${ZARN_SCREEN_IMAGE_NAMES}
                         ${ZARN_HIGH_SCORE_FILE})
list(LENGTH zarn_name_lines zarn_name_count)
foreach(name IN LISTS ZARN_DATA_FILE_NAMES)
  if(name STREQUAL "" OR NOT zarn_name_count EQUAL 5)
    message(FATAL_ERROR "${ZARN_DATA_FILES_HEADER}: expected the five kFile lines")
  endif()
endforeach()
