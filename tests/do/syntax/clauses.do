* The standard parse through log using: refused clauses, requirements,
* option recording and the report of options nobody read. Nothing here
* opens a log.
log using out.log in 1
log using out.log if 1
log using out.log [fw=x]
log using out.log = x
log using out.log foo
log using out.log using other.log
log using
log using ,
log using out.log, zap
log using out.log, replace(1)
log using out.log, replace zap(1 (2)) append
log using out.log, replace replace
log using out.log, name(
log using out.log, name("a)
log using out.log, replace append
capture log using out.log, zap
log using out.log, a , if 1
