# The Frame Properties pane on the screen: Frame Properties over the left
# frame of forty.htm shows the frame's fields in the pane's floating frame,
# which equals the golden picture (the focus on the check box, so that no
# caret blinks in it). -DUPDATE=1 writes the golden instead.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${DATA}/frames/" DESTINATION "${WORK}")
file(WRITE "${WORK}/pane.script" "opensize 604 404
open forty.htm
frame 1
command 25884
dialog 327
focus 13
screenshot pane.png pane
")
execute_process(COMMAND ${TOOL} pane.script WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quillet-script: exit ${rc}\n${out}\n${err}")
endif()
if(NOT out MATCHES "item 2 edit \"left\"")
  message(FATAL_ERROR "the pane does not show the frame:\n${out}")
endif()
set(golden "${DATA}/window/frame_pane_window.png")
if(UPDATE)
  file(COPY_FILE "${WORK}/pane.png" "${golden}")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/pane.png" "${golden}"
  RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the pane differs from ${golden} (see ${WORK}/pane.png)")
endif()
