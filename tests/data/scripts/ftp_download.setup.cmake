# Runs in a folder of its own with an empty folder got/ to download into.
file(MAKE_DIRECTORY ${run_dir}/got)
