# Run by cpack on the staged files before it packs them (the variables
# ZARN_* come from cpack_options.cmake).

# Stripped as Debian strips (dh_strip): the sections that carry only the
# compiler's name and version go too.
foreach(staged ZARN_STAGED_PROGRAM ZARN_STAGED_TOOL)
  set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${${staged}}")
  if(ZARN_OBJCOPY AND EXISTS "${program}")
    execute_process(COMMAND "${ZARN_OBJCOPY}" --remove-section=.comment --remove-section=.note "${program}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

