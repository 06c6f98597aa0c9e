* A help file with a syntax diagram and an option table, at two line sizes.
set loghelp on
help opttab
set linesize 60
help opttab
