# The site fixture under ./site.
file(COPY ${dir}/../site/ DESTINATION ${run_dir}/site)
