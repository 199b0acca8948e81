# The table dumps of the table fixtures (tests/data/roundtrip/table*.htm):
# `table`, `walk`, `textpath` both ways, `engine` (for pages without links,
# whose dump would show this checkout's paths) and `table-layout` at two
# widths, each compared with tests/data/tables/golden/NAME.KIND.txt.
# -DUPDATE=1 writes the golden dumps instead of comparing them.
file(MAKE_DIRECTORY "${WORK}")
file(GLOB pages "${DATA}/roundtrip/table*.htm")
set(kinds table walk textpath textpath-back engine layout-300 layout-600)
foreach(source ${pages})
  get_filename_component(name "${source}" NAME_WE)
  file(READ "${source}" page)
  foreach(kind ${kinds})
    if(kind STREQUAL "engine" AND page MATCHES "SRC=")
      continue()
    endif()
    if(kind STREQUAL "textpath-back")
      set(args textpath "${source}" --backward)
    elseif(kind MATCHES "^layout-([0-9]+)$")
      set(args table-layout "${source}" ${CMAKE_MATCH_1})
    else()
      set(args ${kind} "${source}")
    endif()
    execute_process(COMMAND ${PROBE} ${args} OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${kind} ${name}: exit ${rc}")
    endif()
    set(golden "${DATA}/tables/golden/${name}.${kind}.txt")
    if(UPDATE)
      file(WRITE "${golden}" "${out}")
    elseif(NOT EXISTS "${golden}")
      message(SEND_ERROR "${kind} ${name}: no golden ${golden}")
    else()
      file(READ "${golden}" want)
      if(NOT out STREQUAL want)
        message(SEND_ERROR "${kind} ${name}: the dump differs from ${golden}:\n${out}")
      endif()
    endif()
  endforeach()
endforeach()

# Drawings of tests/data/tables/render.htm (BORDER 0 and 2, empty cells,
# colours, a caption below): unselected, each table selected, and a selected
# table in preview, each equal to its golden PNG.
set(render "${DATA}/tables/render.htm")
foreach(variant plain select0 select1 preview1)
  if(variant STREQUAL "plain")
    set(extra "")
  elseif(variant MATCHES "^select([0-9])$")
    set(extra --select ${CMAKE_MATCH_1})
  else()
    set(extra --select 1 --preview)
  endif()
  set(png "${WORK}/render.${variant}.png")
  execute_process(COMMAND ${PROBE} render "${render}" 300 "${png}" ${extra}
    RESULT_VARIABLE rc ERROR_QUIET OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "render ${variant}: exit ${rc}")
  endif()
  set(golden "${DATA}/tables/golden/render.${variant}.png")
  if(UPDATE)
    configure_file("${png}" "${golden}" COPYONLY)
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${png}" "${golden}"
      RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
      message(SEND_ERROR "render ${variant}: ${png} differs from ${golden}")
    endif()
  endif()
endforeach()

# Tab text through the import (tests/data/tables/*.tab), dumped as `table`.
file(GLOB texts "${DATA}/tables/*.tab")
foreach(source ${texts})
  get_filename_component(name "${source}" NAME_WE)
  execute_process(COMMAND ${PROBE} tabtext "${source}" OUTPUT_VARIABLE out RESULT_VARIABLE rc
    ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "tabtext ${name}: exit ${rc}")
  endif()
  set(golden "${DATA}/tables/golden/${name}.tabtext.txt")
  if(UPDATE)
    file(WRITE "${golden}" "${out}")
  else()
    file(READ "${golden}" want)
    if(NOT out STREQUAL want)
      message(SEND_ERROR "tabtext ${name}: the dump differs from ${golden}:\n${out}")
    endif()
  endif()
endforeach()

# Editing sessions on tests/data/tables/edit.htm: moves, selections and
# changes, each dump equal to its golden (a character that keeps the
# table's shape redraws inside its cell only, the whole cell when its text
# moves in a taller row; one that grows the row lays out no other cell; one
# that widens the column, that column's cells); and every change kind applied,
# then undone, gives back the table's starting dump.
set(edit "${DATA}/tables/edit.htm")
set(sessions
  "tab|select key tab key tab"
  "tab-wrap|select click 120 60 key tab"
  "shift-tab|select key tab shift"
  "ctrl-tab|select click 120 60 key tab ctrl"
  "arrows|select click 20 15 key right key right key right key down key left"
  "edge|select click 120 60 key right key right key right"
  "shift-arrow|select click 44 15 key right shift"
  "type|select click 20 15 type X"
  "type-row|select click 20 15 type /"
  "type-column|select click 20 15 type XXXXXXXXXX"
  "type-tall-row|select change rsiz first=0 last=0 cellheight=60 click 20 30 type /"
  "drag|select drag 20 15 120 60"
  "drag-back|select drag 20 15 120 60 drag 20 15 70 38"
  "shift-click|select click 20 15 click 120 60 shift"
  "right-click|select drag 20 15 70 38 click 20 15 right"
  "paste-mismatch|select drag 20 15 120 60 copy-cells drag 70 15 140 38 paste-cells"
  "paste|select drag 20 15 70 15 copy-cells drag 70 38 120 38 paste-cells"
  "header|select change cell first=0 last=0 header=1"
  "resize-col|select resize col 0 30"
  "resize-table|select resize table 50 20")
foreach(entry ${sessions})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 ops)
  separate_arguments(ops)
  execute_process(COMMAND ${PROBE} table-edit "${edit}" 400 ${ops}
    OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "table-edit ${name}: exit ${rc}")
  endif()
  set(golden "${DATA}/tables/golden/edit.${name}.txt")
  if(UPDATE)
    file(WRITE "${golden}" "${out}")
  else()
    file(READ "${golden}" want)
    if(NOT out STREQUAL want)
      message(SEND_ERROR "table-edit ${name}: the dump differs from ${golden}:\n${out}")
    endif()
  endif()
endforeach()

function(table_lines out)
  execute_process(COMMAND ${PROBE} table-edit "${edit}" 400 ${ARGN}
    OUTPUT_VARIABLE dump RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "table-edit ${ARGN}: exit ${rc}")
  endif()
  string(REGEX REPLACE "\n(active|caret|cellsel|beeps|laid|redrew)[^\n]*" "" dump "\n${dump}")
  set(${out} "${dump}" PARENT_SCOPE)
endfunction()
table_lines(start select)
set(changes
  "change tabl rows=4 cols=4 caption=1"
  "change tabl border=3 padding=2 spacing=4 width=80% color=FFCC00"
  "change cell first=4 last=4 align=2"
  "change cell first=1 last=1 header=1 valign=0 nowrap=1 cellcolor=CCFFCC"
  "change tlay op=1 first=4 last=4"
  "change tlay op=2 first=4 last=4"
  "change tlay op=3 first=4 last=4"
  "change tlay op=4 first=4 last=4"
  "change tsiz width=300 height=120"
  "change csiz first=1 last=1 cellwidth=90"
  "change rsiz first=1 last=1 cellheight=40"
  "resize col 0 30"
  "resize row 3 12"
  "resize table 40 10")
foreach(change ${changes})
  separate_arguments(ops UNIX_COMMAND "${change}")
  table_lines(after select ${ops} undo)
  if(NOT after STREQUAL start)
    message(SEND_ERROR "${change} then undo: the table differs:\n${after}\nfrom\n${start}")
  endif()
endforeach()

# A deleted row's kept comments and tags go with the row that takes its
# place, and the page is saved with them.
set(saved "${WORK}/mends-edited.htm")
execute_process(COMMAND ${PROBE} table-edit "${DATA}/roundtrip/table_mends.htm" 600
  --write "${saved}" select change tlay op=5 first=0 last=0
  OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(SEND_ERROR "table-edit --write: exit ${rc}")
endif()
string(FIND "${out}" "row 0\nraw <!-- before the first row -->\nraw <TBODY>" kept)
if(kept EQUAL -1)
  message(SEND_ERROR "the deleted row's items are not with the next row:\n${out}")
endif()
file(READ "${saved}" page)
string(FIND "${page}" "<!-- before the first row -->" written)
if(written EQUAL -1 OR page MATCHES ">one<")
  message(SEND_ERROR "the saved page lost the kept items or kept the deleted row:\n${page}")
endif()
