# Run by cpack on the staged files before it packs them: removes the
# sections that carry only the compiler's name and version, as dh_strip does.
# ZARN_OBJCOPY and ZARN_STAGED_PROGRAM come from cpack_options.cmake.
set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${ZARN_STAGED_PROGRAM}")
if(ZARN_OBJCOPY AND EXISTS "${program}")
  execute_process(COMMAND "${ZARN_OBJCOPY}" --remove-section=.comment --remove-section=.note "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
