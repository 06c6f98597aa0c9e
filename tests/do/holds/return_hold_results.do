* _return hold and restore with real r() results: scalars, macros and
* matrices with their names come back as they were.
program define rres, rclass
	args k
	matrix m = (1,2 \ 3,`k')
	matrix rownames m = eq1:a eq1:b
	matrix colnames m = x y
	return matrix m = m
	return scalar k = `k'
	return local word "word`k'"
end
rres 4
_return hold A
return list
rres 9
_return hold B
_return restore A, hold
return list
matrix list r(m)
_return restore B
return list
_return restore A
return list
_return restore A
* restoring straight after holding gives the same r()
rres 1
_return hold E
_return restore E
return list
* r() of a built-in command
clear
set obs 7
count if _n > 2
_return hold C
count
_return restore C
di r(N)
