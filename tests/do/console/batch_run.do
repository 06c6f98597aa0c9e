*! kelvo-bt -b -q run batch_run.do
* run names the log after the do-file too, and shows nothing of its output.
display "not shown"
