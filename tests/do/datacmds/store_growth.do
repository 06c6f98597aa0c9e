* Variables added one at a time, dropped and added again over more rows than
* one block of the store holds: the values survive every move of the rows,
* and the sizes, memory figures and the store's own report are those of the
* rows as the store accounts for them.
clear
set seed 7
set obs 150000
generate double x = runiform()
forvalues k = 1/9 {
    generate double c`k' = x * `k' + _n
}
generate str3 s = string(mod(_n, 997))
generate byte b = mod(_n, 100)
generate float f = x / 3
summarize x c1 c5 c9 b f
display c(width) " " c(max_N_current) " " c(memory) " " c(N) " " c(k)
_dsasys query data
_dsasys history
memory
describe, short
* Middle columns go; the rows keep their stride, later ones grow again.
drop c2-c6 s
summarize c1 c7 c9 b f
generate long l = _n * 3
generate double c10 = c9 - x
summarize c1 c7 c9 c10 l
assert c10 == c9 - x & l == 3*_n & c7 == x*7 + _n
_dsasys query data
* Observations added a few at a time and in one jump, then cut back.
set obs 150003
replace l = -_n if _n > 150000
set obs 300000
replace l = 1 if missing(l)
summarize l c9
keep if mod(_n, 1000) == 1
summarize c1 c9 l
generate double d = _n
summarize d c1
_dsasys query data
_dsasys history
* preserve and restore, and a file round trip, of grown rows.
preserve
drop c1 c7
generate int i = _n
summarize
restore
save growth, replace
clear
use growth
generate double e = c1 + c9
summarize e c1 c9 l d
sort x
list c1 l in 1/3
display c(width) " " c(max_N_current) " " c(memory)
erase growth.dta
clear
_dsasys query data
