*! kelvo-bt -b 'display "hello"'
* A batch run without -q: the logo, the Notes (batch mode), the echoed first
* command, its result, and an exit.
