* matrix makeCns from defined constraints and matrix dispCns of the result.
clear
set obs 5
gen x = _n
gen y = _n^2
program define post3, eclass
	matrix b = (1,2,3)
	matrix colnames b = x y _cons
	ereturn post b
end
post3
constraint 1 x = y
constraint 3 2*x + y/2 = 3 - _cons
constraint 4 x
constraint 5 ,
constraint 6 x*y = 1
constraint 7 z = 1
constraint 8 x = = y
* 2 is not defined and is skipped; 5 adds nothing
matrix makeCns 1/5
version 11: matrix Z = e(Cns)
matrix list Z
matrix dispCns
matrix dispCns, r
return list
* a failing constraint leaves no partial matrix
matrix makeCns 1 6
matrix dispCns, r
return list
matrix makeCns 7
matrix makeCns 8
matrix makeCns 5
* a leading minus, a unit coefficient and a row without coefficients
constraint 11 -2*x = 2
constraint 12 x - x = 1
constraint 13 -y = _cons
matrix makeCns 11/13
matrix dispCns
* equation names show in brackets
program define post4, eclass
	matrix b = (1,2,3,4)
	matrix colnames b = m1:x m1:_cons m2:y m2:_cons
	ereturn post b
end
post4
constraint 9 [m1]x - [m2]y = 0
constraint 10 [m1]_cons = 2*[m2]_cons
matrix makeCns 9 10
matrix dispCns
