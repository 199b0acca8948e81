set(SCRIPT_FILE missing.htm)
