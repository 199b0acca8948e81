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
# Files, paths, links and URLs.
expect_output("file:///home/u/My%20Site.htm\n" url from-path "/home/u/My Site.htm")
expect_output("file:///C|/Web/My%20Site.htm\n" url from-path "C:\\Web\\My Site.htm")
expect_output("file:///home/u/100%25%3A.htm\n" url from-path "/home/u/100%:.htm")
expect_output("/home/u/My Site.htm\n" url to-path "file:///home/u/My%20Site.htm")
expect_output("C:\\Web\\My Site.htm\n" url to-path "file:///C|/Web/My%20Site.htm")
expect_output("error -508\n" url to-path "file:///home/a%00b")
execute_process(COMMAND ${PROBE} url from-path "${DATA}/links/img/a.gif" OUTPUT_VARIABLE image_url
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE image_rc)
execute_process(COMMAND ${PROBE} url from-path "${DATA}/links/index.htm" OUTPUT_VARIABLE page_url
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE page_rc)
if(NOT image_rc EQUAL 0 OR NOT page_rc EQUAL 0)
  message(FATAL_ERROR "quillet-probe url from-path: exit ${image_rc} and ${page_rc}")
endif()
expect_output("img/a.gif\n" url relative "${DATA}/links/index.htm" "${image_url}")
expect_output("#top\n" url relative "${DATA}/links/index.htm" "${page_url}#top")
expect_output("index.html#top\n" url relative "${DATA}/links/index.htm" "${page_url}l#top")
expect_output("error -43\n" url relative "${DATA}/links/none.htm" "${image_url}")
expect_output("http://host/x.htm\n" url absolute "http://host/a/b.htm" "../../../x.htm")
expect_output("https://host/a/c.htm#s\n" url absolute "https://host/a/b.htm" "c.htm#s")
expect_output("file:///home/u/c.htm\n" url absolute "file:///home/u/b.htm" "c.htm")
expect_output("code=0 host=www.x.com path=/a/b.htm fragment=s\n" url split "www.x.com/a/b.htm#s")
expect_output("code=5 host= path=/C|/x.htm fragment=\n" url split "file:///C|/x.htm")
expect_output("error -508\n" url split "telnet://host/x")
expect_output("My Site.htm\n" url last-component "file:///C|/My%20Docs/My%20Site.htm")
expect_output("4\n" url scheme "MailTo:a@b")
expect_output("2\n" url scheme "gophers:x")
expect_output("-1\n" url scheme "telnet:x")
expect_output("a/c\n" path normalize "a/b/../c")
expect_output("x/../y\n" path normalize "x/../y")
expect_output("../a/c\n" path normalize "../a/b/../c")
expect_output("aa/bb/c../d\n" path normalize "aa/bb/c../d")
expect_output("true\n" path equal "C:\\A\\b\\..\\C.HTM" "c:\\a\\c.htm")
expect_output("false\n" path equal "/home/u/A.htm" "/home/u/a.htm")
expect_output("1 TEXT\n" filetype "index.htm")
expect_output("2 TEXT\n" filetype "a.SHTML")
expect_output("4 GIFf\n" filetype "/a/b.c/pic.gif")
expect_output("-1 ????\n" filetype "readme")
expect_output("top\nsec-2\ncafé\n" anchors "${DATA}/links/index.htm")
expect_output("error -43\n" anchors "${DATA}/links/none.htm")
# Pictures and map files.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(mixed_areas "rect 20,10,40,30 a.html\ncircle 40,40,60,60 b.html\npoly 0,0,5,6 404.html\nrect 1,1,2,2\ndefault home.html\n")
expect_output("${mixed_areas}" mapfile read ${DATA}/maps/mixed.map)
expect_output("error -43\n" mapfile read ${WORK}/missing.map)
expect_output("written 4 areas\n" mapfile write ${DATA}/maps/mixed.map ${WORK}/ncsa.map --ncsa)
file(READ ${WORK}/ncsa.map ncsa HEX)
string(HEX "rect a.html 10,20 30,40 \rcircle b.html 50,50 50,60 \rpoly 404.html 1,1 5,1 3,4 \rrect ? 1,1 2,2 \rdefault home.html\r" want)
if(NOT ncsa STREQUAL want)
  message(FATAL_ERROR "mapfile write --ncsa: got ${ncsa}, want ${want}")
endif()
expect_output("written 4 areas\n" mapfile write ${DATA}/maps/mixed.map ${WORK}/cern.map --cern --lf)
string(REPLACE "rect 1,1,2,2\n" "rect 1,1,2,2 ?\n" mixed_back "${mixed_areas}")
expect_output("${mixed_back}" mapfile read ${WORK}/cern.map)

expect_output("written 3x10\n" gif-write ${DATA}/images/interlaced.gif ${WORK}/i.gif --interlace --transparent 255,0,0)
expect_output("written 8x6\n" gif-write ${DATA}/images/jpeg_named.gif ${WORK}/j.gif)
expect_output("written 3x2\n" gif-write ${DATA}/images/bmp24.bmp ${WORK}/b.gif)
expect_output("error -5623\n" gif-write ${DATA}/images/truncated.bmp ${WORK}/t.gif)
expect_output("error -43\n" gif-write ${DATA}/images/bmp24.bmp ${WORK}/no/such.gif)

# An editing session: Enter in a heading keeps both halves in it; Backspace
# keeps the deleted character's bold for the next typed one.
string(JOIN "\n" engine_expected
  "text he\\x18ad\\x18xody\\x18"
  "run 0 2 style 0x8000"
  "run 2 9 style 0x0"
  "block 0 h1 0 6"
  "block 0 normal 6 5"
  "selection 7 7"
  "notices 15"
  "")
expect_output("${engine_expected}" edit type "head|body|" block 0 0 h1 select 2 2 type "|" bold 0 2
  select 7 7 backspace type x)

string(JOIN "\n" engine_expected
  "text one\\x18two\\x18three\\x18"
  "run 0 14 style 0x0"
  "block 0 ol 0 14"
  "block 1 li 0 4"
  "block 1 li 4 4"
  "block 1 li 8 6"
  "selection 14 14"
  "notices 15"
  "")
expect_output("${engine_expected}" edit type "one|two|three|" block 0 14 li)
# Pictures through the picture cache: the kind is what the record ends with.
expect_output("4x3 kind=GIFf transparent=255,0,255 interlaced=0\n" image ${DATA}/images/transparent.gif)
expect_output("3x10 kind=GIFf transparent=none interlaced=1\n" image ${DATA}/images/interlaced.gif)
expect_output("8x6 kind=JPEG transparent=none interlaced=0\n" image ${DATA}/images/jpeg_named.gif)
expect_output("3x2 kind=DIBf transparent=none interlaced=0\n" image ${DATA}/images/bmp24.bmp)
expect_output("0x0 kind=TEXT transparent=none interlaced=0\n" image ${DATA}/html/tokens.htm)
expect_output("error -5623\n" image ${DATA}/images/truncated.gif)
expect_output("error -5623\n" image ${DATA}/images/rle8.bmp)
expect_output("error -43\n" image ${WORK}/missing.gif)

# The HTML reader: a frame-set page, and the mends (a declaration kept as it
# was, BR as a plain line break, STYLE in the head, a charset META that is
# not repeated, text after the HTML end tag).
string(JOIN "\n" frames_expected
  "result 0"
  "text No frames here."
  "run 0 15 style 0x0 size 0 color none face 0"
  "block 0 normal 0 15"
  "html 1"
  "title Frames"
  "body"
  "frameset 0 rows cols 30% 1* cells 2"
  "frame 0 src nav.htm name nav scrolling -1 margins -1 -1 resize 0"
  "frame 0 src main.htm name main scrolling 0 margins -1 -1 resize 1"
  "")
expect_output("${frames_expected}" engine "${DATA}/reader/frames.htm")

string(JOIN "\n" mends_expected
  "result 0"
  "text a{br}b{html}c{p}after"
  "run 0 3 style 0x0 size 0 color none face 0"
  "run 3 1 element html start !ENTITY x"
  "run 4 7 style 0x0 size 0 color none face 0"
  "block 0 normal 0 6"
  "block 0 normal 6 5"
  "html 1"
  "charset utf-8"
  "body"
  "head <STYLE>p { color: red }</STYLE>\\n"
  "")
expect_output("${mends_expected}" engine "${DATA}/reader/mends.htm")

# The line table of a page at a wrap width (fixed-metrics test font).
set(layout_expected "lines 9\nline 0 0 8 width 64 height 17 ascent 12 flags 0x00\nline 1 8 14 width 48 height 17 ascent 12 flags 0x00\nline 2 14 19 width 40 height 17 ascent 12 flags 0x00\nline 3 19 24 width 40 height 17 ascent 12 flags 0x00\nline 4 24 28 width 32 height 17 ascent 12 flags 0x00\nline 5 28 34 width 40 height 29 ascent 12 flags 0x06\nline 6 34 35 width 60 height 18 ascent 12 flags 0x0c\nline 7 35 36 width 0 height 17 ascent 12 flags 0x02\nline 8 36 39 width 44 height 43 ascent 32 flags 0x00\n")
expect_output("${layout_expected}" layout "${DATA}/reader/layout.htm" 60)
# roundtrip: a page written back through the save, with LF line ends (an
# ampersand that starts no reference is written plain); a page
# that cannot be read gives its code on standard error and exit 1.
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/small.htm" "<TITLE>t</TITLE><P>a &amp; b")
execute_process(COMMAND ${PROBE} roundtrip "${WORK}/small.htm" "${WORK}/small.out.htm" RESULT_VARIABLE rc)
file(READ "${WORK}/small.out.htm" written)
string(JOIN "\n" small_expected
  "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"
  "<HTML>"
  ""
  "<HEAD>"
  "\t<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;CHARSET=iso-8859-1\">"
  "\t<TITLE>t</TITLE>"
  "</HEAD>"
  ""
  "<BODY>"
  ""
  "<P>a & b"
  ""
  ""
  "</BODY>"
  ""
  "</HTML>")
if(NOT rc EQUAL 0 OR NOT written STREQUAL small_expected)
  message(FATAL_ERROR "quillet-probe roundtrip: exit ${rc}, got [${written}]")
endif()
execute_process(COMMAND ${PROBE} roundtrip "${WORK}/missing.htm" "${WORK}/missing.out.htm"
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "(^|\n)-43\n")
  message(FATAL_ERROR "quillet-probe roundtrip of a missing page: exit ${rc}, [${err}]")
endif()
