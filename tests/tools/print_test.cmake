# Printing into a PDF: the page count the script reports is the file's
# (pdfinfo), the text comes out in the page's order (pdftotext), and a line
# taller than a printed page is alone on its page. A file that cannot be
# written is reported once and leaves nothing behind.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/tall.htm" "<HTML><BODY><P>first words</P><P>second words</P>
<P><IMG SRC=\"none.gif\" WIDTH=\"20\" HEIGHT=\"1500\"></P><P>last words</P></BODY></HTML>
")
file(WRITE "${WORK}/print.script" "open tall.htm
print tall.pdf
print missing/folder/x.pdf
")
execute_process(COMMAND ${TOOL} print.script WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quillet-script: exit ${rc}\n${out}\n${err}")
endif()
if(NOT out STREQUAL "printed 3 pages\nprint failed\nmessage stop \"-36\"\n")
  message(FATAL_ERROR "unexpected output:\n${out}")
endif()
file(GLOB left "${WORK}/missing" "${WORK}/.print-*")
if(left)
  message(FATAL_ERROR "a failed print left files: ${left}")
endif()
execute_process(COMMAND ${PDFINFO} tall.pdf WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE info RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT info MATCHES "Pages: +3\n")
  message(FATAL_ERROR "pdfinfo:\n${info}")
endif()
set(expected "first words\nsecond words" "-" "last words")
foreach(page 1 2 3)
  execute_process(COMMAND ${PDFTOTEXT} -f ${page} -l ${page} tall.pdf - WORKING_DIRECTORY "${WORK}"
    OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  string(STRIP "${text}" text)
  if(text STREQUAL "")
    set(text "-")
  endif()
  math(EXPR index "${page} - 1")
  list(GET expected ${index} want)
  if(NOT rc EQUAL 0 OR NOT text STREQUAL want)
    message(FATAL_ERROR "page ${page} holds \"${text}\", not \"${want}\"")
  endif()
endforeach()
