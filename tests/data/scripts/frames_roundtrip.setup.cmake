# The round-trip frame-set page with its three frame pages, and alone.
file(COPY ${dir}/../roundtrip/frames.htm ${dir}/../roundtrip/toc.htm ${dir}/../roundtrip/top.htm
  ${dir}/../roundtrip/main.htm DESTINATION ${run_dir}/with)
file(COPY ${dir}/../roundtrip/frames.htm DESTINATION ${run_dir}/without)
