* strL values survive save and use, whole and in part
set obs 3
gen strL t = "long text value"
replace t = "" in 2
save s
use s, clear
display t[1] "|" t[2] "|" t[3]
use s in 3, clear
display _N " " t[1]
use t using s if _n != 1, clear
display _N " " t[1] "|" t[2]
* older releases cannot hold strL
save s2, dtaformat(115)
save s2, dtaformat(117)
use s2, clear
display t[2]
shell rm -f s.dta s2.dta
