# The site fixture under ./site with what a repository cannot hold: a FIFO
# named like a page, links to a folder outside, to a page and to nothing, a
# name with a line end, a name Windows-1252 cannot spell and a path over
# 255 bytes.
file(COPY ${dir}/../site/ DESTINATION ${run_dir}/site)
execute_process(COMMAND mkfifo ${run_dir}/site/pipe.htm)
file(MAKE_DIRECTORY ${run_dir}/outside)
file(WRITE ${run_dir}/outside/o.htm "<A NAME=o>")
file(CREATE_LINK ${run_dir}/outside ${run_dir}/site/out SYMBOLIC)
file(CREATE_LINK ${run_dir}/site/index.htm ${run_dir}/site/in.htm SYMBOLIC)
file(CREATE_LINK ${run_dir}/site/nowhere ${run_dir}/site/dangling SYMBOLIC)
file(WRITE "${run_dir}/site/line\nend.htm" "<A NAME=l>")
file(WRITE "${run_dir}/site/日本.htm" "<A NAME=j>")
string(REPEAT "d" 200 long)
file(MAKE_DIRECTORY ${run_dir}/site/${long})
file(WRITE ${run_dir}/site/${long}/${long}.htm "<A NAME=deep>")
