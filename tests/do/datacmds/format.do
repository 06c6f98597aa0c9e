* format: setting and listing display formats.
set obs 2
generate a = 1
generate b = 2
generate c = 3
generate d = 4
generate e = 5
generate f = 6
generate str3 s = "x"
format a b %9.2f
format %9.3f c
format a b c
format a %9s
format s %9.2f
format a s %9.2f
format s %-12s
format s
format a
format a b c d e f
* The plain list shows only formats longer than 11 characters.
format
format a %tcDD_Mon_CCYY_HH:MM
format
format a %9.2z
format a 9.2f
format a
format %9.2f
format a %tbnocal
format a
