set(SCRIPT_OPTIONS --new-page)
