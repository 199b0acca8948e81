#!/bin/sh
# The program on a bare X server: its splash picture (360 x 240) shows
# centred over the main window and goes by itself; with --no-splash none
# shows. Run by xvfb-run; $1 is the program.
set -u
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime"
export QT_QPA_PLATFORM=xcb LSAN_OPTIONS=detect_leaks=0

# "CX CY" of the first mapped window of that size and, for the main window,
# of that name; nothing when there is none.
centre() {
    xwininfo -root -tree 2>/dev/null | awk -v want="$1" -v name="$2" '
        $0 ~ name && match($0, " " want "[+-][0-9]+[+-][0-9]+") {
            geometry = substr($0, RSTART + 1, RLENGTH - 1)
            split(geometry, part, /[x+]/)
            print part[3] + part[1] / 2, part[4] + part[2] / 2
            exit
        }'
}
size_of_main() {
    xwininfo -root -tree 2>/dev/null | awk '/"Quillet"/ && match($0, / [0-9]+x[0-9]+\+/) {
        print substr($0, RSTART + 1, RLENGTH - 2); exit }'
}

"$program" &
pid=$!
tries=0
splash=""
while [ -z "$splash" ] && [ $tries -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
    splash=$(centre 360x240 "")
done
main_size=$(size_of_main)
main=""
[ -n "$main_size" ] && main=$(centre "$main_size" '"Quillet"')
status=0
if [ -z "$splash" ]; then
    echo "no splash window"; status=1
else
    set -- $splash $main
    if [ $# -ne 4 ] || [ $(( ($1 - $3) * ($1 - $3) + ($2 - $4) * ($2 - $4) )) -gt 8 ]; then
        echo "splash centred at $splash, main window at ${main:-none}"; status=1
    fi
    tries=0
    while [ -n "$(centre 360x240 "")" ] && [ $tries -lt 60 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    [ -n "$(centre 360x240 "")" ] && { echo "splash still shown"; status=1; }
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

"$program" --no-splash &
pid=$!
tries=0
while [ -z "$(size_of_main)" ] && [ $tries -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
sleep 0.5
[ -n "$(centre 360x240 "")" ] && { echo "a splash with --no-splash"; status=1; }
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $status
