*! kelvo-bt -q
* Lines from a pipe are echoed after ". "; the end of input ends the run.
display "one"
nosuchcommand
display "two"
