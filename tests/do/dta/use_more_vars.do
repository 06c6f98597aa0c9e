* use keeps every variable of the file, however many the data in memory had
set obs 3
gen a = _n
gen b = 2*_n
save m, replace
drop _all
use m
display c(k) " " _N " " b[3]
keep a
use m, clear
display c(k) " " b[2]
shell rm -f m.dta
