# A frame set on the screen: three.htm at 804 x 604 shows its three frames,
# each in its sunken edge, with grey borders between them, and the client
# area equals the golden picture. -DUPDATE=1 writes the golden instead.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${DATA}/frames/" DESTINATION "${WORK}")
file(WRITE "${WORK}/frames.script" "opensize 804 604
open three.htm
dump frames
screenshot frames.png client
")
execute_process(COMMAND ${TOOL} frames.script WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quillet-script: exit ${rc}\n${out}\n${err}")
endif()
if(NOT out MATCHES "pane rows 204,0 600x604")
  message(FATAL_ERROR "the frame set is not laid out:\n${out}")
endif()
set(golden "${DATA}/window/frame_set_window.png")
if(UPDATE)
  file(COPY_FILE "${WORK}/frames.png" "${golden}")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/frames.png" "${golden}"
  RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the frame set differs from ${golden} (see ${WORK}/frames.png)")
endif()
