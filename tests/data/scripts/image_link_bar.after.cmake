# The map file as saved.
file(READ ${run_dir}/map_base.map written)
string(APPEND out "map file\n${written}")
