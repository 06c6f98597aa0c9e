* matrix makeCns and dispCns with posted results; e(Cns) is the estimation
* object from version 11 on.
matrix makeCns
matrix dispCns
program define post1, eclass
	matrix b = (1,2,3)
	matrix colnames b = x y _cons
	ereturn post b
end
post1
matrix dispCns, r
return list
matrix C = (1,-1,0,0)
matrix makeCns C
version 11: matrix Z = e(Cns)
matrix list Z
local c : colfullnames e(Cns)
display "`c'"
* wrong width, missing values, a missing matrix: refused, nothing left
matrix C2 = (1,-1,0)
matrix makeCns C2
version 11: matrix Z = e(Cns)
matrix makeCns C
matrix C3 = (1,.,0,0)
matrix makeCns C3
matrix makeCns nosuch
* constraint numbers without defined constraints
matrix makeCns C
matrix makeCns 1/3
version 11: matrix Z = e(Cns)
matrix makeCns 0
* an empty list drops the constraints
matrix makeCns C
matrix makeCns
version 11: matrix Z = e(Cns)
matrix dispCns, bogus
