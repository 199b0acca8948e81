# The frame-set fixtures.
file(COPY ${dir}/../frames/ DESTINATION ${run_dir})
