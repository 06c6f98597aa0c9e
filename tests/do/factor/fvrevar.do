* fvrevar turns columns into plain variables.
clear
set obs 5
gen t = _n
gen byte a = mod(_n,3)+1
gen byte b = mod(_n,2)
gen x = _n*2
sort t
char _dta[_TStvar] t
* plain variables are returned as they are
fvrevar x a
display "`r(varlist)'"
describe, short
* a factor variable gives one byte variable per level, marked with its text
fvrevar i.a, stub(lv)
display "`r(varlist)'"
describe lv1 lv2 lv3
display "`lv1[fvrevar]' `lv3[fvrevar]'"
list a lv1 lv2 lv3
* the same text reuses the variable
fvrevar 2.a, stub(lv)
display "`r(varlist)'"
* operated variables take the storage rules of their operator
fvrevar L.x D.a, stub(ts)
display "`r(varlist)'"
describe ts1 ts2
display "`ts1[tsrevar]' `ts2[tsrevar]'"
list x ts1 a ts2
* an interaction with one continuous member, outside the in range missing
fvrevar i.b#c.x in 2/4, stub(ix)
display "`r(varlist)'"
list b x ix1 ix2
* tsonly keeps the factor notation
fvrevar i.b#c.L.x, tsonly
display "`r(varlist)'"
* list returns the variables behind the list
fvrevar i.a#c.L.x, list
display "`r(varlist)'"
* option errors
fvrevar i.a, stub(abcdefghijklmnopq)
fvrevar i.a, stub(s) list
fvrevar i.a, list tsonly
