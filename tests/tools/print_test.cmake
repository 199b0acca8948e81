# Printing into a PDF: the page count the script reports is the file's
# (pdfinfo), the text comes out in the page's order (pdftotext), and a line
# taller than a printed page is alone on its page, while a table taller than
# a page goes on over the pages between its rows, every row printed once and
# in order. A file that cannot be written is reported once and leaves
# nothing behind.
# The PDF's page count, as pdfinfo reads it.
function(expect_pages pdf count)
  execute_process(COMMAND ${PDFINFO} ${pdf} WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE info RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT info MATCHES "Pages: +${count}\n")
    message(FATAL_ERROR "pdfinfo ${pdf}:\n${info}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/tall.htm" "<HTML><BODY><P>first words</P><P>second words</P>
<P><IMG SRC=\"none.gif\" WIDTH=\"20\" HEIGHT=\"1500\"></P><P>last words</P></BODY></HTML>
")
set(rows "")
foreach(row RANGE 1 120)
  string(APPEND rows "<TR><TD>row ${row}</TD><TD>cell ${row}</TD></TR>\n")
endforeach()
file(WRITE "${WORK}/table.htm" "<HTML><BODY><P>before table</P>
<TABLE BORDER=1>\n${rows}</TABLE><P>after table</P></BODY></HTML>
")
file(WRITE "${WORK}/print.script" "open tall.htm
print tall.pdf
print missing/folder/x.pdf
open table.htm
print table.pdf
")
execute_process(COMMAND ${TOOL} print.script WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quillet-script: exit ${rc}\n${out}\n${err}")
endif()
if(NOT out MATCHES "^printed 3 pages\nprint failed\nmessage stop \"-36\"\nprinted ([0-9]+) pages\n$")
  message(FATAL_ERROR "unexpected output:\n${out}")
endif()
set(table_pages "${CMAKE_MATCH_1}")
file(GLOB left "${WORK}/missing" "${WORK}/.print-*")
if(left)
  message(FATAL_ERROR "a failed print left files: ${left}")
endif()
expect_pages(tall.pdf 3)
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

# The table: more than one page, and the words of the whole PDF in the
# order they were drawn are the page's, each row once.
if(table_pages LESS 2)
  message(FATAL_ERROR "the long table printed on ${table_pages} page")
endif()
expect_pages(table.pdf ${table_pages})
execute_process(COMMAND ${PDFTOTEXT} -raw table.pdf - WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
string(ASCII 12 formfeed)
string(REGEX REPLACE "[ \t\r\n${formfeed}]+" " " text "${text}")
string(STRIP "${text}" text)
set(want "before table")
foreach(row RANGE 1 120)
  string(APPEND want " row ${row} cell ${row}")
endforeach()
string(APPEND want " after table")
if(NOT rc EQUAL 0 OR NOT text STREQUAL want)
  message(FATAL_ERROR "the table printed as:\n${text}")
endif()
