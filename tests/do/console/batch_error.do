*! kelvo-bt -b -q do batch_error.do
* A batch job whose do-file fails: the log shows the return code and the
* program exits with status 1.
display "before"
nosuchcommand
display "never reached"
