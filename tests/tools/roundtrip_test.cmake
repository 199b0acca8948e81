# The round trip: every page of tests/data/roundtrip is read and written back
# with quillet-probe roundtrip. For each page X:
#   - W1 = roundtrip(X) is byte for byte its golden output, for "Line sep" 1,
#     2 and 3 (golden/NAME.N.htm), and roundtrip(W1) is W1 again;
#   - with "Gen time" on (the clock fixed by SOURCE_DATE_EPOCH) as well;
#   - every line of NAME.keep (text, raw items, attributes of X) is in W1,
#     and no line of NAME.drop;
#   - X and W1 read to the same text (the engine dump's text line);
#   - prefixes of X cut at a few offsets are written back without failing.
# -DUPDATE=1 writes the golden outputs instead of comparing them.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(fail message)
  message(SEND_ERROR "${message}")
endfunction()

function(roundtrip in out)
  execute_process(COMMAND ${PROBE} roundtrip "${in}" "${out}" ${ARGN}
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    fail("roundtrip ${in} ${ARGN}: exit ${rc} ${err}")
  endif()
endfunction()

function(expect_same a b what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${a}" "${b}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("${what}: ${a} and ${b} differ")
  endif()
endfunction()

# Each line of the item file (when there is one) must be in the written text
# (wanted TRUE), or must not be (FALSE). Semicolons are list separators in
# CMake, so they travel as a placeholder until each item is looked for.
function(expect_items file written where wanted)
  if(NOT EXISTS "${file}")
    return()
  endif()
  file(READ "${file}" items)
  string(REPLACE ";" "<semicolon>" items "${items}")
  string(REPLACE "\n" ";" items "${items}")
  foreach(item IN LISTS items)
    if(item STREQUAL "")
      continue()
    endif()
    string(REPLACE "<semicolon>" ";" item "${item}")
    string(FIND "${written}" "${item}" at)
    if(wanted AND at EQUAL -1)
      fail("[${item}] is not in ${where}")
    elseif(NOT wanted AND NOT at EQUAL -1)
      fail("[${item}] is in ${where}")
    endif()
  endforeach()
endfunction()

# Two dumps that both failed would compare equal: a failed one fails the test.
function(text_line file out)
  execute_process(COMMAND ${PROBE} engine "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc
    ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("engine ${file}: exit ${rc} ${err}")
  endif()
  string(REGEX MATCH "\ntext [^\n]*" line "\n${dump}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

file(GLOB pages "${DATA}/roundtrip/*.htm")
foreach(source ${pages})
  get_filename_component(name "${source}" NAME_WE)
  # Read and written in one folder, so that relative links stay as they are.
  set(x "${WORK}/${name}.htm")
  configure_file("${source}" "${x}" COPYONLY)
  foreach(sep 1 2 3)
    set(w1 "${WORK}/${name}.${sep}.w1.htm")
    set(w2 "${WORK}/${name}.${sep}.w2.htm")
    set(golden "${DATA}/roundtrip/golden/${name}.${sep}.htm")
    roundtrip("${x}" "${w1}" --line-sep ${sep})
    roundtrip("${w1}" "${w2}" --line-sep ${sep})
    expect_same("${w1}" "${w2}" "${name} line sep ${sep} fixpoint")
    if(UPDATE)
      configure_file("${w1}" "${golden}" COPYONLY)
    else()
      expect_same("${w1}" "${golden}" "${name} line sep ${sep} golden")
    endif()
  endforeach()

  set(g1 "${WORK}/${name}.time.w1.htm")
  set(g2 "${WORK}/${name}.time.w2.htm")
  roundtrip("${x}" "${g1}" --gen-time)
  roundtrip("${g1}" "${g2}" --gen-time)
  expect_same("${g1}" "${g2}" "${name} gen time fixpoint")
  file(READ "${g1}" stamped)
  string(FIND "${stamped}" "<!--last modified on Tuesday, November 14, 2023 10:13 PM -->" at)
  if(at EQUAL -1)
    fail("${name}: no fixed time stamp in ${g1}")
  endif()

  set(w1 "${WORK}/${name}.3.w1.htm")
  file(READ "${w1}" written)
  # NAME.keep: what must be written; NAME.drop: what must not be.
  expect_items("${DATA}/roundtrip/${name}.keep" "${written}" "${w1}" TRUE)
  expect_items("${DATA}/roundtrip/${name}.drop" "${written}" "${w1}" FALSE)
  text_line("${x}" text_x)
  text_line("${w1}" text_w1)
  if(NOT text_x STREQUAL text_w1)
    fail("${name}: the text read back differs:${text_x}${text_w1}")
  endif()

  file(SIZE "${x}" size)
  foreach(part 1 2 3 5 8 13)
    math(EXPR cut "${size} * ${part} / 17")
    foreach(offset ${cut} 1 2 7)
      file(READ "${x}" prefix LIMIT ${offset})
      set(p "${WORK}/${name}.cut${offset}.htm")
      file(WRITE "${p}" "${prefix}")
      roundtrip("${p}" "${p}.w1.htm")
    endforeach()
  endforeach()
endforeach()

# Names given from the working folder: links stay relative to the page's
# own folder.
file(MAKE_DIRECTORY "${WORK}/here/sub")
file(WRITE "${WORK}/here/other.htm" "<P><A NAME=\"x\">x</A>\n")
file(WRITE "${WORK}/here/sub/p.htm" "<P>p\n")
file(WRITE "${WORK}/here/rel.htm" "<P><A HREF=\"other.htm#x\">b</A> <A HREF=\"sub/p.htm\">c</A>\n")
execute_process(COMMAND ${PROBE} roundtrip rel.htm rel.out.htm WORKING_DIRECTORY "${WORK}/here"
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  fail("roundtrip from the working folder: exit ${rc} ${err}")
else()
  file(READ "${WORK}/here/rel.out.htm" written)
  if(NOT written MATCHES "HREF=\"other.htm#x\"" OR NOT written MATCHES "HREF=\"sub/p.htm\"")
    fail("roundtrip from the working folder changed its links:\n${written}")
  endif()
endif()
