# A burst typed into a page in a real window and taken back by Undo leaves
# the window's pixels as they were: every line the typing touched is drawn
# again, on the screen, not only in memory. The caret stays where the
# typing began, so both pictures show it in the same place.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
configure_file("${DATA}/roundtrip/page.htm" "${WORK}/page.htm" COPYONLY)
file(WRITE "${WORK}/typing.script" "open page.htm
click 100 160
screenshot before.png
type abc def ghi
screenshot typed.png
command 57643
screenshot after.png
dump undo
")
execute_process(COMMAND ${TOOL} typing.script WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quillet-script: exit ${rc}\n${out}\n${err}")
endif()
if(NOT out MATCHES "action \"key \" undone")
  message(FATAL_ERROR "the typing was not undone:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/before.png" "${WORK}/typed.png"
  RESULT_VARIABLE typed)
if(typed EQUAL 0)
  message(FATAL_ERROR "the typed text is not on the screen")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/before.png" "${WORK}/after.png"
  RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "after Undo the window differs from before the typing (see ${WORK})")
endif()
