# A page's source window on the screen: Source on a page opens the window
# titled after the page with its HTML coloured, and the window's pixels
# equal the golden picture. -DUPDATE=1 writes the golden instead.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
configure_file("${DATA}/roundtrip/page.htm" "${WORK}/page.htm" COPYONLY)
file(WRITE "${WORK}/source.script" "open page.htm
command 25792
dump windows
screenshot source.png
")
execute_process(COMMAND ${TOOL} source.script WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quillet-script: exit ${rc}\n${out}\n${err}")
endif()
if(NOT out MATCHES "active page.htm \\(Source\\)")
  message(FATAL_ERROR "no source window in front:\n${out}")
endif()
set(golden "${DATA}/window/source_window.png")
if(UPDATE)
  file(COPY_FILE "${WORK}/source.png" "${golden}")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/source.png" "${golden}"
  RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the source window differs from ${golden} (see ${WORK}/source.png)")
endif()
