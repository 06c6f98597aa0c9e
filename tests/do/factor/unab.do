* _unab: a varlist unabbreviated against the coefficient names, with
* factor variables bound to the factor terms of the names.
clear
set obs 3
gen xvar = _n
gen grp = _n
* without estimation results the dataset is used
_unab xv
return list
_unab i.grp
_unab L.xvar
matrix b = (1, 2, 3, 4, 5, 6, 7, 8, 9, 10)
matrix colnames b = 1b.a 2.a 3.a 1b.b 2.b xlong 1b.a#1b.b 1b.a#2.b 2.a#c.xlong _cons
ereturn post b
_unab xl
return list
* whole factors, listed levels, base levels
_unab i.a
return list
_unab 2.a
return list
_unab i(2 3).a
return list
_unab i(2 3).a, needbase
return list
_unab ib3.a
return list
_unab ibn.a
return list
_unab ibn.a, needbase
* interactions over the bound levels
_unab a#b
display "`r(varlist)'"
_unab a#c.xl
return list
_unab i(2 3).a#2.b
return list
* what the names do not have
_unab 4.a
_unab i.xlong
_unab c.a#b
_unab i.zz
_unab ib9.a
* matrix(): other names
matrix c = (1, 2, 3)
matrix colnames c = 1b.k 2.k 3.k
matrix rownames c = r1
_unab i.k, matrix(c)
return list
_unab i.k, matrix(c) row
_unab r1, matrix(c) row
return list
_unab a, matrix(nothere)
_unab a, matrix(e(Cns))
_unab a, matrix(x(c))
_unab a, nonsense
* time-series operators are part of a factor term's identity
matrix b = (1, 2, 3, 4)
matrix colnames b = 1bL.g 2L.g L.x _cons
ereturn post b
_unab iL.g L.x
return list
_unab i.g
