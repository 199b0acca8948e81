# Plug-ins, movies and applets through quillet-probe: the engine dumps of
# the round-trip fixtures, the one-applet page, "pxap" blocks, preview with
# the absent and the scripted movie player and applet runtime, and the
# placeholders drawn into PNGs. -DUPDATE=1 writes the golden files instead
# of comparing them.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(expect_golden golden)
  execute_process(COMMAND ${PROBE} ${ARGN} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "quillet-probe ${ARGN}: exit ${rc}")
    return()
  endif()
  if(UPDATE)
    file(WRITE "${golden}" "${out}")
    return()
  endif()
  file(READ "${golden}" expected)
  if(NOT out STREQUAL expected)
    message(SEND_ERROR "quillet-probe ${ARGN}: got\n${out}\nwant (${golden})\n${expected}")
  endif()
endfunction()

foreach(name embeds applets)
  expect_golden("${DATA}/embeds/${name}.engine" engine "${DATA}/roundtrip/${name}.htm")
endforeach()

# The placeholders drawn: a plug-in, a movie without its movie, an applet,
# and a plug-in too low for its file name.
function(expect_png golden)
  get_filename_component(stem "${golden}" NAME_WE)
  set(out "${WORK}/${stem}.png")
  execute_process(COMMAND ${PROBE} render ${ARGV1} ${ARGV2} "${out}" ${ARGV3}
    RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "quillet-probe render ${ARGN}: exit ${rc}")
    return()
  endif()
  if(UPDATE)
    configure_file("${out}" "${golden}" COPYONLY)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${out}" "${golden}" RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(SEND_ERROR "render ${ARGN}: ${out} differs from ${golden}")
  endif()
endfunction()
expect_png("${DATA}/embeds/placeholders.png" "${DATA}/embeds/placeholders.htm" 420)
# In preview, without a player or runtime, they stay the same placeholders.
expect_png("${DATA}/embeds/placeholders.png" "${DATA}/embeds/placeholders.htm" 420 --preview)

# The one-applet page, written beside a local class file (in a copy of the
# site, so the source tree sees no temporary file) or, for a remote class,
# in the temporary folder; it reads back as the one APPLET, names the same
# class file, and is gone once the applet stops.
file(COPY "${DATA}/embeds/site" DESTINATION "${WORK}")
set(site "${WORK}/site")
execute_process(COMMAND ${PROBE} url from-path "${site}/classes/pkg/Clock.class"
  OUTPUT_VARIABLE class_url OUTPUT_STRIP_TRAILING_WHITESPACE)
# The reader joins CODEBASE and CODE as they stand.
string(REPLACE "/pkg/Clock.class" "/pkg/../pkg/Clock.class" joined_url "${class_url}")
function(expect_lines what expected)
  execute_process(COMMAND ${PROBE} ${ARGN} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
    message(SEND_ERROR "${what}: exit ${rc}, got\n${out}\nwant\n${expected}")
  endif()
endfunction()
string(JOIN "\n" local_expected
  "place beside-class"
  "file 600"
  "page <APPLET NAME=\"clock\" CODEBASE=\"..\" CODE=\"pkg/Clock.class\" WIDTH=\"200\" HEIGHT=\"100\" ALIGN=\"BOTTOM\">\\n<PARAM NAME=\"zone\" VALUE=\"UTC\">\\n<PARAM NAME=\"face\" VALUE=\"round\">\\nNo applets here &amp; there.<BR>\\nSorry.\\n</APPLET>\\n"
  "applets 1"
  "readback java link ${joined_url} size 200 100 align 0 hspace 0 vspace 0 name clock param zone=UTC face=round codebase .. code pkg/Clock.class inner No applets here &amp; there.<BR>\\nSorry."
  "class ${class_url}"
  "removed yes"
  "")
expect_lines("applet-page beside its class" "${local_expected}" applet-page "${site}/applet.htm")
string(JOIN "\n" remote_expected
  "place temporary"
  "file 600"
  "page <APPLET CODEBASE=\"http://example.com/applets\" CODE=\"Ticker.class\" WIDTH=\"300\" HEIGHT=\"20\" ALIGN=\"BOTTOM\">\\n<PARAM NAME=\"text\" VALUE=\"news\">\\n</APPLET>\\n"
  "applets 1"
  "readback java link http://example.com/applets/Ticker.class size 300 20 align 0 hspace 0 vspace 0 param text=news codebase http://example.com/applets code Ticker.class"
  "class http://example.com/applets/Ticker.class"
  "removed yes"
  "")
expect_lines("applet-page of a remote class" "${remote_expected}" applet-page "${site}/applet.htm" 2)

# "pxap" blocks that cannot be read as one are refused, and nothing is read
# past their end; a class file that does not exist fails as a path does.
foreach(case short overlong path-unended name-unended)
  expect_lines("pxap ${case}" "error -102\n" pxap "${DATA}/embeds/pxap/${case}.pxap")
endforeach()
expect_lines("pxap missing-class" "error -43\n" pxap "${DATA}/embeds/pxap/missing-class.pxap")

# Preview entered and left twice: with the absent layers the first entry
# turns Java preview off and nothing is written; with the stand-ins movies
# open, play and stop, and applets start, or fail and show 16152.
expect_golden("${DATA}/embeds/preview-absent.txt" preview "${site}/preview.htm")
expect_golden("${DATA}/embeds/preview-standins.txt" preview "${site}/preview.htm"
  --player 160x120 --runtime start)
expect_golden("${DATA}/embeds/preview-failed-start.txt" preview "${site}/preview.htm"
  --runtime fail)
file(GLOB left_behind "${site}/classes/pkg/*")
if(NOT left_behind STREQUAL "${site}/classes/pkg/Clock.class")
  message(SEND_ERROR "files left beside the class: ${left_behind}")
endif()
