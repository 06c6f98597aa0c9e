*! kelvo-bt -q 'display "first"'
* The first command runs and is echoed; then the lines of standard input.
display "second"
