# A word dragged by the X server's own pointer (xdotool): pressed in one
# page window, moved in steps into a second and released there, it is
# copied into the second and stays in the first; within one window the
# same drag moves it.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/a.htm" "<html><body><p>alpha beta gamma</p></body></html>\n")
file(WRITE "${WORK}/b.htm" "<html><body><p>second page</p></body></html>\n")
file(WRITE "${WORK}/drag.script" "open b.htm
window place 420,10,800,300 normal
open a.htm
window place 10,10,400,300 normal
select 6 10
xdrag @7 @0 in b.htm
dump documents
activate b.htm
dump engine
activate a.htm
dump engine
select 6 10
xdrag @7 @16
dump engine
")
execute_process(COMMAND ${TOOL} drag.script WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quillet-script: exit ${rc}\n${out}\n${err}")
endif()
if(out MATCHES "xdotool")
  message(FATAL_ERROR "the pointer did not run:\n${out}")
endif()
string(REGEX MATCHALL "text [^\n]*" texts "${out}")
set(want "text betasecond page;text alpha beta gamma;text alpha  gammabeta")
if(NOT texts STREQUAL want)
  message(FATAL_ERROR "the drags did not land as expected:\n${out}\n--- texts\n${texts}\n--- wanted\n${want}")
endif()
