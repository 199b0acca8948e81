# A copy of the round-trip frame-set page.
file(COPY ${dir}/../roundtrip/frames.htm DESTINATION ${run_dir})
