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
