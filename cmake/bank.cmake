# The built-in question text, compiled into the program: the rule that makes
# ${ZARN_BANK_GENERATED} from the bank's content, for every build.
set(ZARN_BANK_SOURCE ${CMAKE_SOURCE_DIR}/src/bank/questions.txt)
set(ZARN_BANK_GENERATED ${CMAKE_BINARY_DIR}/generated/question_text.cc)
add_custom_command(
  OUTPUT ${ZARN_BANK_GENERATED}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${ZARN_BANK_SOURCE} -DOUTPUT=${ZARN_BANK_GENERATED}
          -DSYMBOL=kQuestionText -P ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
  DEPENDS ${ZARN_BANK_SOURCE} ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
  COMMENT "Embedding the question bank")
# The series guide the bank is drawn from, which its check reads too.
set(ZARN_BANK_GUIDE ${CMAKE_SOURCE_DIR}/src/bank/SERIES.md)
