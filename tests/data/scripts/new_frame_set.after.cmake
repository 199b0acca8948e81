# The numbers the clock gives unnamed frames are masked everywhere.
string(REGEX REPLACE "Frame[0-9]+" "Frame#" out "${out}")
# The saved set, the numbers the clock gave the unnamed frames masked.
file(READ ${run_dir}/set.htm saved)
string(REGEX REPLACE "Frame[0-9]+" "Frame#" saved "${saved}")
string(APPEND out "set.htm:\n${saved}\n")
