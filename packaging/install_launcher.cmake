# Runs at install time (cmake --install, or CPack for the package): writes
# the launcher with the absolute paths of this install, so the same build
# installs correctly under any prefix. Set by the caller: ZARN_LAUNCHER_IN,
# ZARN_LAUNCHER_OUT, ZARN_BINDIR, ZARN_PROGRAMDIR, ZARN_DATADIR (relative to
# the prefix or absolute), ZARN_VERSION.
foreach(dir ZARN_BINDIR ZARN_PROGRAMDIR ZARN_DATADIR)
  if(IS_ABSOLUTE "${${dir}}")
    set(${dir}_FULL "${${dir}}")
  else()
    set(${dir}_FULL "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
set(ZARN_PROGRAM "${ZARN_PROGRAMDIR_FULL}/zarnovelle")
set(ZARN_DATA "${ZARN_DATADIR_FULL}")
configure_file("${ZARN_LAUNCHER_IN}" "${ZARN_LAUNCHER_OUT}" @ONLY)
file(INSTALL DESTINATION "${ZARN_BINDIR_FULL}" TYPE PROGRAM FILES "${ZARN_LAUNCHER_OUT}")
