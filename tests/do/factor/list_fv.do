* list shows factor-variable and time-series columns.
clear
set obs 5
gen t = _n
gen grp = mod(_n,3)+1
gen x = _n*2
replace grp = . in 5
sort t
char _dta[_TStvar] t
list i.grp x
list ib3.grp#c.x in 1/3, abbreviate(12)
list L.x D.x x
list o.x 2.grp if x > 4
* plain lists are unchanged
list grp x in 1/2
* errors leave the dataset as it was
list i.nosuch
describe, short
