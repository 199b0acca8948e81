#!/bin/sh
# A file given on the command line that cannot be opened: its error box
# stays up over the main window while the splash picture goes by itself
# (the box once belonged to the splash and went with it). $1 is the program.
set -u
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime"
export QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=detect_leaks=0
# The splash goes after 1.5 seconds; the box must outlive it.
timeout 4 "$program" "$home/missing.htm" >"$home/log" 2>&1
status=$?
if [ $status -ne 124 ] || grep -q "AddressSanitizer" "$home/log"; then
    echo "the program ended with $status while its error box was up:"
    cat "$home/log"
    exit 1
fi
exit 0
