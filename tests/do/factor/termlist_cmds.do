* Term-list commands for programs.
clear
set obs 6
gen a = mod(_n,3)+1
gen b = mod(_n,2)
gen x = _n
gen y = 2*_n
_fvparse i.a##c.x
return list
_fvparse x y
return list
_fvparse ib(last).a L.x, noisily
display "`r(varlist)'|`r(tsops)'"
unopvarlist i.a c.L.x
display "`r(varlist)'"
unopvarlist i.a c.L.x x, keepts
display "`r(varlist)'"
unopvarlist a#b b#c.y
display "`r(varlist)'"
* dependent variables may not be factor variables or interactions
_fv_check_depvar y
_fv_check_depvar i.a
_fv_check_depvar a#b
_fv_check_depvar y i.a, k(1)
_fv_check_depvar y i.a
_fv_check_depvar i.a, depname(outcome)
* estimation results
ereturn clear
_check_eclass
matrix bb = (1)
matrix colnames bb = x
ereturn post bb
_check_eclass
