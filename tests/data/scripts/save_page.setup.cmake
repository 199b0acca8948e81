# A copy of the round-trip page, saved in place.
file(COPY ${dir}/../roundtrip/page.htm DESTINATION ${run_dir})
