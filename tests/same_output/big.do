* Data over many storage segments: blocks meet segment ends.
clear
set seed 7
set obs 400000
generate double x = runiform()
generate float y = 2*x + 1
generate double z = y - x if _n > 17
replace z = z / 2 if x > .5 in 100/399990
replace y = -y if x < .1
sort x
save big, replace
use big, clear
summarize
