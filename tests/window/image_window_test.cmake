# An image window on the screen: map_base.gif with a rectangle and a circle
# hotspot drawn on it, the circle selected, zoomed to 200%, in a 320 x 240
# client area; the hotspots are those expected and the client area equals
# the golden picture. -DUPDATE=1 writes the golden instead.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${DATA}/images/map_base.gif" DESTINATION "${WORK}")
file(WRITE "${WORK}/image.script" "opensize 320 240
open map_base.gif
command 50003
drag 20 20 60 50
command 50004
drag 100 30 110 50
command 50013
dump hotspots
screenshot image.png client
")
execute_process(COMMAND ${TOOL} image.script WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quillet-script: exit ${rc}\n${out}\n${err}")
endif()
if(NOT out MATCHES "zoom 200" OR NOT out MATCHES "area 0 1 [^\n]* selected")
  message(FATAL_ERROR "the hotspots are not drawn as expected:\n${out}")
endif()
set(golden "${DATA}/window/image_window.png")
if(UPDATE)
  message("${out}")
  file(COPY_FILE "${WORK}/image.png" "${golden}")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/image.png" "${golden}"
  RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the image window differs from ${golden} (see ${WORK}/image.png)\n${out}")
endif()
