* ereturn post checks its matrices before it clears anything, conditions V,
* and marks the estimation sample.
program define post1, eclass
	syntax [, v21(real .5) *]
	matrix b = (1,2,3)
	matrix colnames b = x y _cons
	matrix V = (4,.3,0 \ `v21',9,0 \ 0,0,1)
	matrix colnames V = x y _cons
	matrix rownames V = x y _cons
	ereturn post b V, `options'
	ereturn local cmd "post1"
end
clear
input x touse
1 1
2 0
3 1
end
post1, obs(3) dof(1) depname(price)
* A nonsymmetric V is zeroed with a warning.
matrix list e(V)
post1, v21(.3000000001) obs(3) dof(1) depname(price) esample(touse)
* V's two off-diagonal cells, equal within the tolerance, became their mean.
matrix list e(V), format(%12.0g)
matrix list e(b)
* The posted matrices are gone; the marker took touse's place.
matrix dir
list
count if e(sample)
* Names of V must match b's.
program define post2, eclass
	matrix b = (1,2)
	matrix colnames b = x y
	matrix V = (1,0\0,1)
	ereturn post b V
end
post2
* The failed post left the earlier results alone.
ereturn list
* A correlation just above 1 is pulled back; a larger one warns and zeroes
* V, or is an error with fatal.
program define post3, eclass
	args r opt
	matrix b = (1,2)
	matrix V = (1,`r' \ `r',1)
	matrix rownames V = c1 c2
	ereturn post b V, `opt'
end
post3 1.00000000005
matrix list e(V), format(%20.0g)
post3 1.001
matrix list e(V)
post3 1.001 fatal
* esample() must hold only 0 and 1; a count above the stored integer is
* refused.
gen bad = x
program define post4, eclass
	syntax [, *]
	ereturn post, `options'
end
post4, esample(bad)
post4, obs(3000000000)
post4, obs(100) dof(-3)
ereturn list
* Shapes: b one row, V square as wide as b.
program define post5, eclass
	matrix b = (1,2\3,4)
	ereturn post b
end
post5
matrix list e(b)
program define post6, eclass
	matrix b = (1,2)
	ereturn post b nothere
end
post6
* ereturn post with equations in b.
program define post7, eclass
	matrix b = (1,2,3)
	matrix colnames b = eq1:x eq1:_cons eq2:_cons
	ereturn post b, properties(b)
end
post7
ereturn list
matrix list e(b)
* noclear keeps the e() values that were there.
program define post8, eclass
	ereturn scalar ll = -5
	matrix b = (7)
	ereturn post b, noclear
end
post8
ereturn list
ereturn clear
ereturn list
* ereturn repost replaces b or V of the current results, of the same size
* unless resize; names come from b only with rename.
program define repost1, eclass
	args which
	matrix nb = (10,20)
	matrix colnames nb = p q
	matrix nV = (2,0\0,3)
	if "`which'" == "b" {
		ereturn repost b = nb
	}
	else if "`which'" == "rename" {
		ereturn repost b = nb, rename
	}
	else if "`which'" == "V" {
		ereturn repost V = nV
	}
	else if "`which'" == "big" {
		matrix nb = (1,2,3)
		ereturn repost b = nb
	}
	else if "`which'" == "resize" {
		matrix nb = (1,2,3)
		ereturn repost b = nb, resize
	}
	else {
		ereturn repost, properties(b V x)
	}
end
program define post9, eclass
	matrix b = (1,2)
	matrix colnames b = x y
	matrix V = (1,0\0,1)
	matrix colnames V = x y
	matrix rownames V = x y
	ereturn post b V, obs(10)
	ereturn local cmd "post9"
end
post9
repost1 b
matrix list e(b)
repost1 rename
matrix list e(b)
repost1 V
matrix list e(V)
repost1 big
repost1 props
ereturn list
ereturn repost b = nb
* ereturn display hands the results to _ereturn_display after filling the
* numbered results N and k.
ereturn display
display _result(1), _result(3), _result(0)
ereturn clear
ereturn display
* A weight is recorded in e(wtype) and e(wexp).
clear
set obs 3
generate w = _n
program define postw, eclass
	syntax [aw fw]
	matrix b = (1)
	ereturn post b [`weight'`exp']
end
postw [fw=w]
ereturn list
postw [aw = w*2]
display "`e(wtype)' `e(wexp)'"
