# The saved page's map as the reader takes it back.
execute_process(COMMAND ${PROBE} engine out.htm WORKING_DIRECTORY ${run_dir} OUTPUT_VARIABLE read)
string(APPEND out "probe engine out.htm\n${read}")
