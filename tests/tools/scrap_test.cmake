# quillet-probe scrap through the real clipboard (offscreen):
#   - one session of copies, exports, imports and pastes prints its golden
#     output (tests/data/scrap/page.out);
#   - every round-trip page copied whole from A and pasted into B, or
#     dragged whole from A into B, writes a page that reads to the same text
#     as the page itself, and is written byte for byte as `roundtrip` writes
#     the page (but for a page with a checked radio button: a pasted radio
#     button comes unchecked, so that a group never gets two).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(fail message)
  message(SEND_ERROR "${message}")
endfunction()

set(ops select A 0 6 copy A deactivate clipboard select A 21 25 copy A deactivate clipboard
  activate restart activate paste B foreign text/plain ${DATA}/scrap/foreign.txt activate paste B
  plain B activate paste B clipboard
  drag A 0 5 A 3 drag A 6 10 A 16 drop A 0 text/plain ${DATA}/scrap/foreign.txt
  drop B 0 application/x-quillet-dnky ${DATA}/scrap/foreign.txt drop B 0 image/png ${DATA}/scrap/foreign.txt
  write A ${WORK}/page.a.htm)
execute_process(COMMAND ${PROBE} scrap ${DATA}/scrap/page.htm ${ops}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("scrap session: exit ${rc} ${err}")
endif()
file(READ "${DATA}/scrap/page.out" golden)
if(NOT out STREQUAL golden)
  fail("scrap session output differs:\n${out}")
endif()

# The text line of the page's engine dump, and the text length (where its
# last run ends).
function(text_line file out)
  execute_process(COMMAND ${PROBE} engine "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc
    ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("engine ${file}: exit ${rc} ${err}")
  endif()
  string(REGEX MATCH "\ntext [^\n]*" line "\n${dump}")
  set(${out} "${line}" PARENT_SCOPE)
  # The top engine's runs: those before the next engine's text line.
  string(FIND "\n${dump}" "${line}" at)
  string(LENGTH "${line}" skip)
  math(EXPR at "${at} + ${skip}")
  string(SUBSTRING "\n${dump}" ${at} -1 rest)
  string(FIND "${rest}" "\ntext " next)
  if(next GREATER -1)
    string(SUBSTRING "${rest}" 0 ${next} rest)
  endif()
  string(REGEX MATCHALL "\nrun [0-9]+ [0-9]+" runs "${rest}")
  set(length 0)
  if(runs)
    list(GET runs -1 last)
    string(REGEX MATCH "run ([0-9]+) ([0-9]+)" _ "${last}")
    math(EXPR length "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2}")
  endif()
  set(${out}_length ${length} PARENT_SCOPE)
endfunction()

file(GLOB pages "${DATA}/roundtrip/*.htm")
foreach(source ${pages})
  get_filename_component(name "${source}" NAME_WE)
  set(x "${WORK}/${name}.htm")
  configure_file("${source}" "${x}" COPYONLY)
  set(pasted "${WORK}/${name}.pasted.htm")
  execute_process(COMMAND ${PROBE} scrap "${x}" all A copy A all B paste B write B "${pasted}"
    OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "all 0\ncopy 0\nall 0\npaste 0\nwrite 0\n")
    fail("${name}: scrap exit ${rc}: ${out} ${err}")
    continue()
  endif()
  text_line("${x}" expected)
  text_line("${pasted}" got)
  if(NOT expected STREQUAL got)
    fail("${name}: pasted page reads to other text:\n${expected}\n${got}")
  endif()
  set(written "${WORK}/${name}.written.htm")
  execute_process(COMMAND ${PROBE} roundtrip "${x}" "${written}"
    OUTPUT_QUIET RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(READ "${source}" page)
  string(REGEX MATCH "TYPE=\"?RADIO[^>]*CHECKED" checkedRadio "${page}")
  if(NOT rc EQUAL 0)
    fail("${name}: roundtrip exit ${rc} ${err}")
  elseif(NOT checkedRadio)
    file(READ "${written}" whole)
    file(READ "${pasted}" got)
    if(NOT whole STREQUAL got)
      fail("${name}: the pasted page is not written as the page itself")
    endif()
  endif()

  set(dropped "${WORK}/${name}.dropped.htm")
  execute_process(COMMAND ${PROBE} scrap "${x}" drag A 0 ${expected_length} B 0 write B "${dropped}"
    OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "drag 0\nwrite 0\n")
    fail("${name}: drag exit ${rc}: ${out} ${err}")
    continue()
  endif()
  text_line("${dropped}" got)
  if(NOT expected STREQUAL got)
    fail("${name}: dropped page reads to other text:\n${expected}\n${got}")
  endif()
  if(NOT checkedRadio)
    file(READ "${dropped}" got)
    if(NOT whole STREQUAL got)
      fail("${name}: the dropped page is not written as the page itself")
    endif()
  endif()
endforeach()
