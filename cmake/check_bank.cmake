# Runs zarnovelle-pack check over the built-in bank: its findings are
# printed, an error (exit status 2) fails the build, warnings let it pass.
# Run with -DTOOL, -DPACK, -DGUIDE, -DSTAMP.
execute_process(COMMAND ${TOOL} check --guide ${GUIDE} ${PACK} RESULT_VARIABLE status)
if(NOT status EQUAL 0 AND NOT status EQUAL 1)
  message(FATAL_ERROR "The question bank ${PACK} fails its check (zarnovelle-pack exit status ${status})")
endif()
file(TOUCH ${STAMP})
