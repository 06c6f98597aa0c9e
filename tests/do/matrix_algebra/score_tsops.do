* matrix score with time-series operated variables.
clear
set obs 4
generate t = _n
generate x = _n^2
sort t
char _dta[_TStvar] t
matrix b = (2,1)
matrix colnames b = L.x _cons
matrix score s = b
generate ref = 2*L.x + 1
list
matrix colnames b = Z.x _cons
matrix score s2 = b
