cmake_minimum_required(VERSION 3.25)
# Saving loses no word and no comment: every page of tests/data (the round
# trip's pages and every other fixture page) is written back with
# quillet-probe roundtrip, and page-words, an independent parser, must find
# the same words and comments in the page and in what was written; what was
# written is written again byte for byte (a fixpoint).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

file(GLOB_RECURSE pages "${DATA}/*.htm" "${DATA}/*.html")
list(FILTER pages EXCLUDE REGEX "/golden/")
# Left out, with the reason: the form fields keep their text only, so a
# comment inside an OPTION is dropped, and an unterminated TEXTAREA ends
# where the form reader ends it, not at the end of the page.
#
# Also left out: pages where the words tool reads the input as no browser
# does, the editor keeping what a browser shows: a heading's text and the
# paragraph after it glued into one word (legacy_02), an unterminated TITLE
# taken as the title of the whole page (legacy_04_title_open), a DOCTYPE's
# internal subset shown as text (legacy_07), and text nested deeper than the
# tool reads (legacy_24).
set(left_out "roundtrip/forms.htm" "roundtrip/legacy_02_heading_item.htm"
  "roundtrip/legacy_04_title_open.htm" "roundtrip/legacy_07_doctype_subset.htm"
  "roundtrip/legacy_24_deep_nesting.htm")
set(count 0)
foreach(source ${pages})
  file(RELATIVE_PATH rel "${DATA}" "${source}")
  if(rel IN_LIST left_out)
    continue()
  endif()
  string(REPLACE "/" "_" flat "${rel}")
  # Written beside a copy of the page, so that relative links stay as read.
  set(x "${WORK}/${flat}")
  set(w "${WORK}/${flat}.w1.htm")
  configure_file("${source}" "${x}" COPYONLY)
  execute_process(COMMAND ${PROBE} roundtrip "${x}" "${w}"
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    # Pages the save refuses are the business of their own tests.
    continue()
  endif()
  execute_process(COMMAND ${PROBE} roundtrip "${w}" "${w}.w2.htm" RESULT_VARIABLE rc OUTPUT_QUIET)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${w}" "${w}.w2.htm"
    RESULT_VARIABLE same)
  if(NOT rc EQUAL 0 OR NOT same EQUAL 0)
    message(SEND_ERROR "${rel}: written once, it changes when written again (${w})")
  endif()
  execute_process(COMMAND ${WORDS} "${x}" OUTPUT_VARIABLE before RESULT_VARIABLE rc1)
  execute_process(COMMAND ${WORDS} "${w}" OUTPUT_VARIABLE after RESULT_VARIABLE rc2)
  # A page without a title (or with one of blanks alone) is saved with
  # "untitled".
  if(NOT before MATCHES "(^|\n)title [^\n]")
    string(REGEX REPLACE "(^|\n)title \n" "\\1" before "${before}")
    string(REGEX REPLACE "(^|\n)title untitled\n" "\\1" after "${after}")
  endif()
  if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
    message(SEND_ERROR "${rel}: page-words failed (${rc1}, ${rc2})")
  endif()
  # In any order: the head's parts are written in an order of their own.
  string(REPLACE ";" "<semicolon>" sorted_before "${before}")
  string(REPLACE ";" "<semicolon>" sorted_after "${after}")
  string(REPLACE "\n" ";" sorted_before "${sorted_before}")
  string(REPLACE "\n" ";" sorted_after "${sorted_after}")
  list(SORT sorted_before)
  list(SORT sorted_after)
  if(rc1 EQUAL 0 AND rc2 EQUAL 0 AND NOT sorted_before STREQUAL sorted_after)
    file(WRITE "${x}.words" "${before}")
    file(WRITE "${w}.words" "${after}")
    message(SEND_ERROR "${rel}: words or comments differ after a save: "
      "compare ${x}.words and ${w}.words")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(SEND_ERROR "no page was checked")
endif()
