# The Zarnovelle Companion, made from the series guide by companiontool in
# every build (after tools/): ${ZARN_COMPANION_HTML}, the page, and
# ${ZARN_COMPANION_MAN}, the manual page, which leaves where the page is
# installed as @ZARN_COMPANION_HTML@ for installing to fill in
# (packaging/install_companion.cmake). Both are made again when the guide
# changes.
set(ZARN_COMPANION_GUIDE ${CMAKE_SOURCE_DIR}/src/bank/SERIES.md)
set(ZARN_COMPANION_DIR ${CMAKE_BINARY_DIR}/companion)
set(ZARN_COMPANION_HTML ${ZARN_COMPANION_DIR}/companion.html)
set(ZARN_COMPANION_MAN ${ZARN_COMPANION_DIR}/zarnovelle-companion.6)
# The manual pages' date, as zarnovelle.6 has it.
set(ZARN_COMPANION_DATE 2026)
file(MAKE_DIRECTORY ${ZARN_COMPANION_DIR})
add_custom_command(
  OUTPUT ${ZARN_COMPANION_HTML} ${ZARN_COMPANION_MAN}
  COMMAND companiontool ${ZARN_COMPANION_GUIDE} ${ZARN_COMPANION_HTML} ${ZARN_COMPANION_MAN}
          --version ${PROJECT_VERSION} --date ${ZARN_COMPANION_DATE}
          --html-path @ZARN_COMPANION_HTML@
  DEPENDS companiontool ${ZARN_COMPANION_GUIDE}
  COMMENT "Making the companion from the series guide")
add_custom_target(companion ALL DEPENDS ${ZARN_COMPANION_HTML} ${ZARN_COMPANION_MAN})
