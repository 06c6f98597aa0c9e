* Named logs beside the unnamed one.
log using main.log
log using first.log, name(first)
log using second.log, name(second) text
display "to every log"
log query _all
log off first
display "not in first"
log on first
log close second
log query second
log close _all
log query _all
