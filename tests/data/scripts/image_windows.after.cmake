# The saved pictures as the decoder reads them, and the JPEG untouched.
foreach(file interlaced.gif transparent.gif pic.gif)
  execute_process(COMMAND ${PROBE} image ${file} --pixels WORKING_DIRECTORY ${run_dir}
    OUTPUT_VARIABLE decoded RESULT_VARIABLE probe_rc)
  string(APPEND out "probe ${file}\n${decoded}")
endforeach()
file(SHA256 ${run_dir}/photo.jpg now)
file(SHA256 ${dir}/image_windows.files/photo.jpg was)
if(now STREQUAL was)
  string(APPEND out "photo.jpg unchanged\n")
else()
  string(APPEND out "photo.jpg rewritten\n")
endif()
