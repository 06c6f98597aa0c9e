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
* lists, whole equations and equality across equations
constraint 14 x _cons
constraint 15 [m2]
constraint 16 [m1=m2]
constraint 17 [m1=m2]: _cons
constraint 18 [m2]y _b[m1:x] [#2]_cons
constraint 19 x==_b[m2:y]
matrix makeCns 14 15 17 18 19
matrix dispCns
* equality needs the same coefficients in both equations
matrix makeCns 16
* unknown equations and coefficients, malformed brackets
constraint 20 [m3]
constraint 21 [m1]z
constraint 22 [m1=m2
constraint 23 [m1]: x [m2]y
matrix makeCns 20
matrix makeCns 21
matrix makeCns 22
matrix makeCns 23
program define post5, eclass
	matrix b = (1,2,3)
	matrix colnames b = m1:x m1:_cons m2:_cons
	ereturn post b
end
post5
matrix makeCns 16
program define post6, eclass
	matrix b = (1,2,3,4)
	matrix colnames b = m1:x m1:_cons m2:x m2:_cons
	ereturn post b
end
post6
matrix makeCns 16
matrix dispCns
