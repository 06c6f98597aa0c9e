* a byable program loaded from its ado-file under by gets the by locals
clear
set obs 4
gen g = cond(_n <= 2, 1, 2)
bysort g: byloaded
