* _ms_dzb_dx: the derivative of x*b with respect to one variable, element
* by element; an operator on the variable must match, none matches any.
clear
set obs 2
gen x = _n
gen z = 1
gen a = _n
gen t = _n
char _dta[_TStvar] t
sort t
matrix b = (1, 2, 3, 4, 5, 6)
matrix colnames b = x z c.x#c.z c.x#c.x 1b.a#c.x _cons
_ms_dzb_dx x, matrix(b)
matrix list r(b)
matrix b = (1, 2, 3, 4)
matrix colnames b = L.x x cL.x#c.z 2.a
_ms_dzb_dx L.x, matrix(b)
matrix list r(b)
_ms_dzb_dx x, matrix(b)
matrix list r(b)
matrix b = (1, 2, 3)
matrix colnames b = eq1:x eq1:_cons eq2:c.x#2.a
ereturn post b
_ms_dzb_dx x, matrix(b) eclass
matrix list r(b)
_ms_dzb_dx x z, matrix(b)
_ms_dzb_dx x
_ms_dzb_dx x, matrix(nothere)
