* Time-series operators on factor variables: L.i.g and iL.g are the lagged
* categories, one term per (variable, operator), and every command that
* reads the columns takes the values through the operator.
clear
set obs 12
gen t = _n
gen g = mod(_n,3)+1
gen x = _n*1.5
gen y = x + g + mod(_n*7,5)
sort t
char _dta[_TStvar] t
fvexpand L.i.g, noisily
fvexpand iL.g, noisily
fvexpand i.g iL.g, noisily
fvexpand L(1/2).i.g, noisily
fvexpand L.(i.g x), noisily
fvexpand L.i.g#c.x, noisily
_fvparse iL.g##c.x, noisily
unopvarlist iL.g x, keepts
display "`r(varlist)'"
* values: the indicator of the lagged category, missing in the first period
fvrevar 2L.g
list g `r(varlist)' in 1/4, noobs
* the same fit as on a lagged copy of the categories
regress y iL.g
matrix b1 = e(b)
gen lg = L.g
regress y i.lg
display mreldif(b1, e(b)) < 1e-12
display _b[3.lg] - b1[1,3]
_fv_term_info iL.g
display "`r(type1)'"
matrix list r(level1)
* differences of categories are refused
capture noisily fvexpand D.i.g
display _rc
capture noisily fvexpand D.(i.g)
display _rc
capture noisily fvexpand i.g#iS.g
display _rc
* operated categories need the time variable
char _dta[_TStvar]
capture noisily fvexpand iL.g
display _rc
