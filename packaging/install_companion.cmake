# Runs at install time (cmake --install, or CPack for the packages): the
# companion's manual page with where this install put the HTML page written
# in, compressed as the layout wants, into section 6. Set by the caller:
# ZARN_COMPANION_MAN (the built page), ZARN_WORK_DIR (a folder of the build),
# ZARN_DOCDIR and ZARN_MANDIR (relative to the prefix or absolute),
# ZARN_MAN_COMPRESS and ZARN_MAN_SUFFIX (as for install_launcher.cmake).
foreach(dir ZARN_DOCDIR ZARN_MANDIR)
  if(IS_ABSOLUTE "${${dir}}")
    set(${dir}_FULL "${${dir}}")
  else()
    set(${dir}_FULL "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
# A file name in roff: its hyphens as \-, so that a copy from the page works.
string(REPLACE "-" "\\-" html "${ZARN_DOCDIR_FULL}/companion.html")
file(READ "${ZARN_COMPANION_MAN}" page)
string(REPLACE "@ZARN_COMPANION_HTML@" "${html}" page "${page}")
file(WRITE "${ZARN_WORK_DIR}/zarnovelle-companion.6" "${page}")
execute_process(COMMAND ${ZARN_MAN_COMPRESS} "${ZARN_WORK_DIR}/zarnovelle-companion.6"
                COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL DESTINATION "${ZARN_MANDIR_FULL}/man6" TYPE FILE
     FILES "${ZARN_WORK_DIR}/zarnovelle-companion.6${ZARN_MAN_SUFFIX}")
