* _ms_dydx_parse: the variables a dydx() and its kin name.
clear
matrix b = (1, 2, 3, 4, 5, 6)
matrix colnames b = 1b.a 2.a 3.a x L.z _cons
ereturn post b
_ms_dydx_parse a
di "`r(varlist)'"
_ms_dydx_parse 3.a x
di "`r(varlist)'"
_ms_dydx_parse _all
di "`r(varlist)'"
_ms_dydx_parse _co
di "`r(varlist)'"
_ms_dydx_parse _f
di "`r(varlist)'"
_ms_dydx_parse L.z
di "`r(varlist)'"
_ms_dydx_parse w
_ms_dydx_parse w, ey ex
_ms_dydx_parse 4.a, ey
_ms_dydx_parse 2.a#c.x, ex
matrix b = (1, 2, 3, 4)
matrix colnames b = 1b.x 2.x x _cons
ereturn post b
_ms_dydx_parse x
