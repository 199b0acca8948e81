# The open_one page, beside the restored window.
set(SCRIPT_OPTIONS --new-page)
set(SCRIPT_FILE a.htm)
file(COPY ${dir}/open_one.files/a.htm DESTINATION ${run_dir})
