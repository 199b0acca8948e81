# Each copy against the round trip's own output for the same preferences.
foreach(folder with without)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${run_dir}/${folder}/copy.htm
    ${dir}/../roundtrip/golden/frames.3.htm RESULT_VARIABLE differs)
  if(differs)
    file(READ ${run_dir}/${folder}/copy.htm written)
    string(APPEND out "${folder}/copy.htm differs from golden/frames.3.htm:\n${written}\n")
  else()
    string(APPEND out "${folder}/copy.htm equals golden/frames.3.htm\n")
  endif()
endforeach()
