* _fv_term_info, individuals: the list is checked against the covariates of
* a stripe; tsrestripe and fvrestripe leave that stripe naming only plain
* (temporary) variables.
clear
set obs 24
gen t = _n
gen a = mod(_n,4)+1
gen x = _n/3
gen y = x + a + mod(_n*7,5)
gen z = 1
sort t
char _dta[_TStvar] t
quietly regress y i.a L.x
_fv_term_info i.a L.x, individuals
return list
* the covariates must be in the stripe, with a compatible base
capture noisily _fv_term_info z, individuals tsrestripe
display _rc
capture noisily _fv_term_info ib3.a, individuals fvrestripe
display _rc
capture noisily _fv_term_info i.a, tsrestripe
display _rc
* tsrestripe: L.x becomes a variable holding the lag
_fv_term_info i.a L.x, individuals tsrestripe
display "`r(individuals)'"
local lx : word 5 of `r(individuals)'
assert `lx' == L.x if _n > 1
* fvrestripe: one indicator per level of the stripe's factor
quietly regress y i.a L.x
_fv_term_info 2.a 3.a, individuals fvrestripe
return list
local i2 : word 2 of `r(individuals)'
assert `i2' == (a == 2)
matrix list r(mean1)
summarize `i2', meanonly
display r(mean)
* a named matrix, and one that does not exist
matrix M = (1,2,3)
matrix colnames M = 1.a 2.a x
_fv_term_info i.a x, individuals matrix(M)
display "`r(individuals)'"
capture noisily _fv_term_info i.a, individuals matrix(Q)
display _rc
* a level the stripe does not have
quietly regress y i.a L.x
capture noisily _fv_term_info i(2 5).a, individuals fvrestripe
display _rc
