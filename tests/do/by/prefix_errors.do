* The by prefix: a missing command, and drop's checks under by.
clear
set obs 4
generate g = mod(_n, 2)
generate x = _n
bysort g:
by g:    
by g: drop x
by g: drop x if x > 1
by g: drop
by g: drop in 1
describe, short
by g: drop if x > 2
list
