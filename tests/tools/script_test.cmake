# One script run by quillet-script in a fresh home (NAME.home/ copied there
# first when it exists): its output must equal NAME.out and, when NAME.ini
# exists, the profile left behind must equal it. -DUPDATE=1 writes the
# goldens instead. The bars' layout in [BarState] is Qt's own encoding of
# the window state: it compares as "Layout=(bars)".
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(EXISTS ${dir}/${name}.home)
  file(COPY ${dir}/${name}.home/ DESTINATION ${WORK})
endif()
# NAME.files/, when it exists, is copied into a folder of its own that the
# script runs in, and NAME.setup.cmake, when it exists, runs there first:
# it makes what a repository cannot hold (FIFOs, big files) and may set
# SCRIPT_OPTIONS (before the script) and SCRIPT_FILE (the command line's
# file).
set(run_dir ${dir})
set(SCRIPT_OPTIONS "")
set(SCRIPT_FILE "")
if(EXISTS ${dir}/${name}.files OR EXISTS ${dir}/${name}.setup.cmake)
  set(run_dir ${WORK}/files)
  file(MAKE_DIRECTORY ${run_dir})
  if(EXISTS ${dir}/${name}.files)
    file(COPY ${dir}/${name}.files/ DESTINATION ${run_dir})
  endif()
  if(EXISTS ${dir}/${name}.setup.cmake)
    include(${dir}/${name}.setup.cmake)
  endif()
endif()
execute_process(COMMAND ${TOOL} --home ${WORK} ${SCRIPT_OPTIONS} ${SCRIPT} ${SCRIPT_FILE}
  WORKING_DIRECTORY ${run_dir}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT err STREQUAL "")
  message(STATUS "standard error:\n${err}")
endif()
# NAME.after.cmake, when it exists, runs next in the script's folder: it
# looks at the files the script left (with ${PROBE}, quillet-probe) and
# appends what it finds to the output that is compared.
if(EXISTS ${dir}/${name}.after.cmake)
  include(${dir}/${name}.after.cmake)
endif()
set(profile ${WORK}/config/quillet/quillet.ini)
if(UPDATE)
  file(WRITE ${dir}/${name}.out "${out}")
  if(EXISTS ${dir}/${name}.ini AND EXISTS ${profile})
    file(READ ${profile} got)
    string(REGEX REPLACE "\nLayout=[A-P]+" "\nLayout=(bars)" got "${got}")
    file(WRITE ${dir}/${name}.ini "${got}")
  endif()
  return()
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quillet-script exited with ${rc}:\n${out}")
endif()
file(READ ${dir}/${name}.out expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "output differs from ${name}.out:\n--- got\n${out}--- expected\n${expected}")
endif()
if(EXISTS ${dir}/${name}.ini)
  if(NOT EXISTS ${profile})
    message(FATAL_ERROR "no profile written")
  endif()
  file(READ ${profile} got)
  string(REGEX REPLACE "\nLayout=[A-P]+" "\nLayout=(bars)" got "${got}")
  file(READ ${dir}/${name}.ini want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "profile differs from ${name}.ini:\n--- got\n${got}--- expected\n${want}")
  endif()
endif()
