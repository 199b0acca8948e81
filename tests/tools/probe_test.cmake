# Checks the probe's answers byte for byte.
function(expect_output expected)
  execute_process(COMMAND ${PROBE} ${ARGN} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "quillet-probe ${ARGN}: exit ${rc}")
  endif()
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "quillet-probe ${ARGN}: got [${out}], want [${expected}]")
  endif()
endfunction()

expect_output("There is not enough memory\n" report -108)
expect_output("" report 0)
expect_output("" report -128)
expect_output("-36\n" report -36)
expect_output("Quillet does not support this file type\n" report 0x1FFFF)
expect_output("The specified frame has no name. Please name it using the Frame properties dialog box and try again\n" report 0x2FFFF)
expect_output("File not found\n" string 27018)
expect_output("\n" string 1)

# HTML tokens of a small page: comments, entities (a Greek name stays text),
# a quoted ">" inside a tag, a script body, and the end at </HTML>.
string(JOIN "\n" tokens_expected
  "comment 0 512 - DOCTYPE html"
  "space -3 1 - 10"
  "tag 16 2 start P ALIGN=center"
  "char -2 1 - a"
  "char -2 1 - &"
  "char -2 1 - ’"
  "char -2 1 - &"
  "char -2 1 - m"
  "char -2 1 - u"
  "char -2 1 - ;"
  "tag 16 2 end /p "
  "tag 0 0 start SPAN title=\"a>b\""
  "char -2 1 - x"
  "tag 0 0 end /SPAN"
  "comment 0 512 -  c "
  "tag 68 1 start SCRIPT"
  "script 68 1 - a<b"
  "space -3 1 - 10"
  "end -1 0 -"
  "")
expect_output("${tokens_expected}" tokens "$ENV{QUILLET_TEST_DATA}/html/tokens.htm")

string(JOIN "\n" attrs_expected
  "breakCode 23"
  "extra ID=x"
  "")
expect_output("${attrs_expected}" attrs BR " CLEAR=all ID=x>")

string(JOIN "\n" attrs_expected
  "orientation 1"
  "size 8"
  "extra type=block"
  "")
expect_output("${attrs_expected}" attrs spacer " size=8 type=block")
# Real-font answers: they need the Liberation fonts of scripts/install-deps.
expect_output("family Liberation Serif\npixels 16\nascent 14\ndescent 3\nleading 1\nadvance a 7\nadvance W 15\nadvance space 4\n" font "Times New Roman" 12 0)
expect_output("family Liberation Mono\npixels 16\nascent 13\ndescent 5\nleading 0\nadvance a 10\nadvance W 10\nadvance space 10\n" font "courier new" 12 0)
expect_output("family Liberation Sans\npixels 16\nascent 14\ndescent 3\nleading 1\nadvance a 9\nadvance W 15\nadvance space 4\n" font "MS Sans Serif" 12 0)
set(card "${CMAKE_CURRENT_BINARY_DIR}/probe-card.png")
file(REMOVE "${card}")
expect_output("" card "${card}")
if(NOT EXISTS "${card}")
  message(FATAL_ERROR "quillet-probe card wrote no file")
endif()
