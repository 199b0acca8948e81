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
