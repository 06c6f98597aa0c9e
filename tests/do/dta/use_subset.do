* use with a variable list, an in range and an if condition
set obs 10
gen a = _n
gen b = 10 - _n
gen c = _n * 2
save v
* the variables load in file order, each once
use c a a using v, clear
display c(k) " " _N " " a[1] " " c[1]
use v in 5/10, clear
display _N " " a[1]
* an in range may run past the file's observations
use v in 8/100, clear
display _N " " a[1]
use v if b < 3, clear
display _N " " a[1]
use a using v if c > 16 in 2/9, clear
display _N " " a[1] " " c(k)
* a failed use leaves no data
use a x using v, clear
display _N " " c(k)
use v if zz > 1, clear
display _N " " c(k)
shell rm -f v.dta
