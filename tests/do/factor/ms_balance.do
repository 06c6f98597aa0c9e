* _ms_balance: weights of coefficients with factor variables balanced.
clear
_ms_balance f
matrix b = (1, 2, 3, 4, 5)
matrix colnames b = 1b.f 2.f 3.f x _cons
ereturn post b
_ms_balance f
matrix list r(mult)
matrix list r(b)
_ms_balance f, consvar(one)
matrix list r(mult)
* fixing a level counts only when reweighting
_ms_balance 2.f
_ms_balance 2.f, reweight
matrix list r(mult)
* an interaction with one of its factors balanced
matrix b = (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)
matrix colnames b = 1b.f 2.f 3.f 1b.g 2.g 1b.f#1b.g 1b.f#2.g 2.f#1b.g 2.f#2.g 3.f#1b.g 3.f#2.g _cons
ereturn post b
_ms_balance f
matrix list r(mult)
_ms_balance f g
matrix list r(mult)
* errors
_ms_balance x
_ms_balance nothere
_ms_balance 4.f
_ms_balance 2.f#1.g
_ms_balance f, strict reweight
_ms_balance
_ms_balance f, strict
di "`: colnames r(mult)'"
