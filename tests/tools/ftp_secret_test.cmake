# The FTP password typed into Open FTP Site must not be found anywhere the
# program writes: its output, its standard error, and every file of its
# home but the server's own folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/files)
execute_process(COMMAND ${TOOL} --home ${WORK} ${SCRIPT}
  WORKING_DIRECTORY ${WORK}/files
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quillet-script exited with ${rc}:\n${out}${err}")
endif()
foreach(text IN ITEMS "${out}" "${err}")
  string(FIND "${text}" "${SECRET}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the password shows in the output:\n${text}")
  endif()
endforeach()
file(GLOB_RECURSE written LIST_DIRECTORIES false ${WORK}/*)
foreach(path ${written})
  if(path MATCHES "^${WORK}/ftp/")
    continue()
  endif()
  file(STRINGS ${path} hits REGEX "${SECRET}")
  if(hits)
    message(FATAL_ERROR "the password is written in ${path}")
  endif()
endforeach()
