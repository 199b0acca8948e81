# The open_one page, a FIFO (a repository cannot hold one) and a page of 2 MB.
file(COPY ${dir}/open_one.files/a.htm DESTINATION ${run_dir})
execute_process(COMMAND mkfifo ${run_dir}/pipe.htm)
string(REPEAT "<P>Twenty bytes.</P>\n" 104858 body)
file(WRITE ${run_dir}/big.htm "<HTML><BODY>\n${body}</BODY></HTML>\n")
