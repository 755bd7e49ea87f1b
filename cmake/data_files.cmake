# The data files' names for the build, the install and the page, read from
# the one list in src/app/data_files.h: each name from its kName line, each
# group from its std::array of those constants.
#   ZARN_DISPLAY_MODE_FILE, ZARN_HIGH_SCORE_FILE, ZARN_COLOR_TITLE_IMAGE,
#   ZARN_MONO_TITLE_IMAGE, ZARN_INSTRUCTIONS_IMAGE  each by itself
#   ZARN_PLAYER_FILE_NAMES  kPlayerFiles: monitor.dat and highscor.sys, seeded once
#   ZARN_SCREEN_IMAGE_NAMES kScreenImages: the screen images, shipped read-only
#   ZARN_DATA_FILE_NAMES    kDataFiles: every file of a ready game folder
set(ZARN_DATA_FILES_HEADER ${CMAKE_SOURCE_DIR}/src/app/data_files.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZARN_DATA_FILES_HEADER})

# kColorTitleImage -> ZARN_COLOR_TITLE_IMAGE
function(zarn_constant_variable constant out)
  string(REGEX REPLACE "^k" "" name "${constant}")
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name "${name}")
  string(TOUPPER "${name}" name)
  set(${out} ZARN_${name} PARENT_SCOPE)
endfunction()

file(STRINGS ${ZARN_DATA_FILES_HEADER} zarn_name_lines
     REGEX "^inline constexpr char k[A-Za-z]+\\[\\] = \"[^\"]+\";")
foreach(line ${zarn_name_lines})
  string(REGEX REPLACE "^inline constexpr char (k[A-Za-z]+)\\[\\] = \"([^\"]+)\";.*$" "\\1;\\2"
         pair "${line}")
  list(GET pair 0 constant)
  list(GET pair 1 name)
  zarn_constant_variable(${constant} variable)
  set(${variable} ${name})
endforeach()

# The groups, in the header's order; an array may span several lines.
file(READ ${ZARN_DATA_FILES_HEADER} zarn_header)
foreach(group PlayerFiles:PLAYER_FILE_NAMES ScreenImages:SCREEN_IMAGE_NAMES
              DataFiles:DATA_FILE_NAMES)
  string(REPLACE ":" ";" group "${group}")
  list(GET group 0 array)
  list(GET group 1 variable)
  if(NOT zarn_header MATCHES "std::array<const char\\*, ([0-9]+)> k${array} = {([^}]*)}")
    message(FATAL_ERROR "${ZARN_DATA_FILES_HEADER}: no array k${array}")
  endif()
  set(size ${CMAKE_MATCH_1})
  string(REGEX MATCHALL "k[A-Za-z]+" members "${CMAKE_MATCH_2}")
  set(names)
  foreach(member ${members})
    zarn_constant_variable(${member} name_variable)
    if(NOT DEFINED ${name_variable})
      message(FATAL_ERROR "${ZARN_DATA_FILES_HEADER}: k${array} names ${member}, which has no kName line")
    endif()
    list(APPEND names ${${name_variable}})
  endforeach()
  list(LENGTH names count)
  if(NOT count EQUAL size)
    message(FATAL_ERROR "${ZARN_DATA_FILES_HEADER}: k${array} holds ${count} names, not ${size}")
  endif()
  set(ZARN_${variable} ${names})
endforeach()
