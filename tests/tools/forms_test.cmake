# The form card (tests/data/forms/card.htm, every field kind in each state)
# through `quillet-probe form`: each session's dump equal to its golden in
# tests/data/forms/golden, and the drawings (plain, with the invisibles,
# after clicks) equal to their PNG goldens byte for byte; a renamed select
# is saved with its options' values. -DUPDATE=1 writes the goldens again.
set(card "${DATA}/forms/card.htm")
set(golden "${DATA}/forms/golden")
file(MAKE_DIRECTORY "${WORK}")
set(sessions
  "plain|--png @plain.png"
  "invisibles|--invisibles --png @invisibles.png"
  "strip|strip 6 1 strip 5 2 undo --png @strip.png"
  "typing|click 0 type Bob click 3 0 0 click 3 type /more"
  "checks|click 7 click 8 click 9 click 7 double click 8 control"
  "bars|bar 4 vertical 1 bar 4 vertical 1 bar 4 vertical 0 bar 6 vertical 3 bar 6 vertical 1 --png @bars.png"
  "preview|--preview click 6 20 26 click 6 20 40 shift click 5 click 11 click 9"
  "rename|rename 5 picked rename 0 person write @renamed.htm")
foreach(entry ${sessions})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 ops)
  string(REPLACE "@" "${WORK}/" ops "${ops}")
  separate_arguments(ops)
  execute_process(COMMAND ${PROBE} form "${card}" ${ops}
    OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "form ${name}: exit ${rc}")
  endif()
  if(UPDATE)
    file(WRITE "${golden}/${name}.txt" "${out}")
  else()
    file(READ "${golden}/${name}.txt" want)
    if(NOT out STREQUAL want)
      message(SEND_ERROR "form ${name}: the dump differs from ${golden}/${name}.txt:\n${out}")
    endif()
  endif()
endforeach()
foreach(png plain invisibles strip bars)
  if(UPDATE)
    file(COPY_FILE "${WORK}/${png}.png" "${golden}/${png}.png")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${png}.png" "${golden}/${png}.png"
      RESULT_VARIABLE differs)
    if(differs)
      message(SEND_ERROR "form: ${png}.png differs from its golden")
    endif()
  endif()
endforeach()
file(READ "${WORK}/renamed.htm" page)
string(FIND "${page}" "<SELECT NAME=\"picked\"><OPTION VALUE=\"r\">red<OPTION VALUE=\"g\" SELECTED>" kept)
if(kept EQUAL -1)
  message(SEND_ERROR "a renamed select lost its options:\n${page}")
endif()
