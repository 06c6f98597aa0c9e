*! kelvo-bt -b -q do batch_exit_code.do
* exit with a code ends the do-file with that code: a failed batch job.
display "before"
exit 459
