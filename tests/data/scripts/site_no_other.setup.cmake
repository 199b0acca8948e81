# The site fixture under ./site, with what a repository cannot hold.
file(COPY ${dir}/../site/ DESTINATION ${run_dir}/site)
execute_process(COMMAND mkfifo ${run_dir}/site/pipe.htm)
file(CREATE_LINK ${run_dir}/site/nowhere ${run_dir}/site/dangling SYMBOLIC)
