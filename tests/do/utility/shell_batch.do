* shell without a terminal: output captured into the log; no interactive shell.
shell
display _rc
shell echo captured; echo second line
