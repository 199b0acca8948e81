set(SCRIPT_OPTIONS --new-page)
set(SCRIPT_FILE a.htm)
