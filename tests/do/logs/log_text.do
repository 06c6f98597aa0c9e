* A text log: opened, queried, paused, resumed and closed. The log file
* itself is listed after the batch log.
log using results.log
log query
display "logged"
log off
display "not logged"
log off
log on
display "logged again"
log
log c
display "after close"
log close
log query
