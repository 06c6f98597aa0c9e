* The failures of log and cmdlog.
log using twice.log
log using again.log
log close
log using twice.log
log using twice.log, replace
log close
log using twice.log, append
log close
log using both.log, text tagl
log using both.log, replace append
log using bad.log, name(1bad)
log close nosuchlog
log off
log frobnicate
log close extra words
cmdlog off
cmdlog close
cmdlog frobnicate
log
cmdlog
* A log is never written through a symbolic link.
shell ln -s elsewhere.log link.log
log using link.log, replace
