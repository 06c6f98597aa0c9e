* Varlists checked against the coefficient names, and the elements they
* name extracted in element order.
clear
set obs 4
gen a = _n
gen g = mod(_n, 2)
gen x = _n
gen z = _n^2
_ms_check_varlist x
matrix b = (1, 2, 3, 4, 5, 6, 7, 8, 9)
matrix colnames b = 1b.a 2.a 3o.a x o.z 0b.g#c.x 1.g#c.x 1.a#1.g _cons
ereturn post b
_ms_check_varlist x i.a
return list
_ms_check_varlist 2.a
_ms_check_varlist 4.a
_ms_check_varlist z
_ms_check_varlist i.g
_ms_check_varlist L.x
* _ms_extract_varlist
_ms_extract_varlist i.a x
di "`r(varlist)'"
_ms_extract_varlist i.a x, noomitted
di "`r(varlist)'"
_ms_extract_varlist 2.a 3.a
di "`r(varlist)'"
_ms_extract_varlist o.z z
di "`r(varlist)'"
_ms_extract_varlist i.g#c.x, noisily
_ms_extract_varlist 1.g#c.x 1.a#1.g
di "`r(varlist)'"
_ms_extract_varlist 2.a#1.g
_ms_extract_varlist x 4.a i.g 2.a#1.g, nofatal
di "`r(varlist)'"
_ms_extract_varlist 4.a
_ms_extract_varlist i.g
* equations
matrix b = (1, 2, 3, 4)
matrix colnames b = y1:x y1:_cons y2:x y2:z
_ms_extract_varlist x, matrix(b)
di "`r(varlist)'"
_ms_extract_varlist x z, matrix(b) equation(y2)
di "`r(varlist)'"
_ms_extract_varlist x, matrix(b) equation(#2)
di "`r(varlist)'"
_ms_extract_varlist x, matrix(nothere)
_ms_extract_varlist x, matrix(b) equation(y3)
ereturn clear
_ms_extract_varlist x
_ms_check_varlist x
* a factor and a variable met only inside an interaction are covariates
matrix b = (1, 2, 3)
matrix colnames b = 0b.g#c.z 1.g#c.z _cons
ereturn post b
_ms_check_varlist i.g z 1.g
di "`r(varlist)'"
_ms_check_varlist 2.g
