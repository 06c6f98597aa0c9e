* A tagl log keeps the markup; the type follows the suffix, the option, or
* the default (tagl).
log using results
display "in the tagl log"
log close
log using plain.txt, text
display "text log named .txt"
log close
log using marked.log, tagl
log close
* With logtype text a name without suffix becomes a text log.
set logtype text
log using bytype
log close
set logtype tagl
