# The frame question on the screen: closing three.htm at 804 x 604 with the
# frame "top" changed asks about it, the frame set's miniature beside the
# question with "top" ringed; the dialog equals the golden picture.
# -DUPDATE=1 writes the golden instead.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${DATA}/frames/" DESTINATION "${WORK}")
file(WRITE "${WORK}/question.script" "opensize 804 604
open three.htm
frame 2
type T
window close
dialog
screenshot question.png
press 2
")
execute_process(COMMAND ${TOOL} question.script WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quillet-script: exit ${rc}\n${out}\n${err}")
endif()
if(NOT out MATCHES "item 3003 thumbnail selected top")
  message(FATAL_ERROR "the question does not ring the frame:\n${out}")
endif()
set(golden "${DATA}/window/frame_question_window.png")
if(UPDATE)
  file(COPY_FILE "${WORK}/question.png" "${golden}")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/question.png" "${golden}"
  RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the frame question differs from ${golden} (see ${WORK}/question.png)")
endif()
