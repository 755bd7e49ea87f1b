# Runs at install time (cmake --install, or CPack for the packages): writes
# the launcher and the manual pages with the absolute paths of this install,
# so the same build installs correctly under any prefix. Set by the caller:
# ZARN_SOURCE_DIR (packaging/), ZARN_WORK_DIR (a folder of the build),
# ZARN_COMMANDDIR, ZARN_PROGRAMDIR, ZARN_DATADIR, ZARN_MANDIR, ZARN_DOCDIR
# (relative to the prefix or absolute), ZARN_VERSION, ZARN_PLAYER_FILES and
# ZARN_SCREEN_IMAGES (the data files' names, as lists), ZARN_MAN_COMPRESS
# (the command that compresses the manual page in place, as a list) and
# ZARN_MAN_SUFFIX (the name it adds).
foreach(dir ZARN_COMMANDDIR ZARN_PROGRAMDIR ZARN_DATADIR ZARN_MANDIR ZARN_DOCDIR)
  if(IS_ABSOLUTE "${${dir}}")
    set(${dir}_FULL "${${dir}}")
  else()
    set(${dir}_FULL "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
set(ZARN_PROGRAM "${ZARN_PROGRAMDIR_FULL}/zarnovelle")
set(ZARN_DATA "${ZARN_DATADIR_FULL}")
set(ZARN_DOC "${ZARN_DOCDIR_FULL}")
set(ZARN_COMPANION_HTML "${ZARN_DOCDIR_FULL}/companion.html")
# The launcher's shell loops take the data files' names as words.
string(REPLACE ";" " " ZARN_PLAYER_FILES "${ZARN_PLAYER_FILES}")
string(REPLACE ";" " " ZARN_SCREEN_IMAGES "${ZARN_SCREEN_IMAGES}")

configure_file("${ZARN_SOURCE_DIR}/zarnovelle.in" "${ZARN_WORK_DIR}/zarnovelle" @ONLY)
file(INSTALL DESTINATION "${ZARN_COMMANDDIR_FULL}" TYPE PROGRAM FILES "${ZARN_WORK_DIR}/zarnovelle")

# The game's page, and the pack tool's and the pack format's.
foreach(page zarnovelle.6 zarnovelle-pack.1 zarnovelle-pack.5)
  string(REGEX REPLACE ".*\\." "" section "${page}")
  configure_file("${ZARN_SOURCE_DIR}/${page}" "${ZARN_WORK_DIR}/${page}" @ONLY)
  execute_process(COMMAND ${ZARN_MAN_COMPRESS} "${ZARN_WORK_DIR}/${page}"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL DESTINATION "${ZARN_MANDIR_FULL}/man${section}" TYPE FILE
       FILES "${ZARN_WORK_DIR}/${page}${ZARN_MAN_SUFFIX}")
endforeach()
