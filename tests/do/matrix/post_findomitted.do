* ereturn post and repost with findomitted mark coefficients that are 0
* with a variance of 0 as omitted in their names.
program define post1, eclass
	args opts
	matrix b = (1,0,0,2)
	matrix colnames b = x 2.a L.z _cons
	matrix V = (1,0,0,0 \ 0,0,0,0 \ 0,0,1,0 \ 0,0,0,1)
	matrix colnames V = x 2.a L.z _cons
	matrix rownames V = x 2.a L.z _cons
	ereturn post b V, `opts'
end
post1
local c : colnames e(b)
display "`c'"
post1 findomitted
local c : colnames e(b)
display "`c'"
program define repost1, eclass
	matrix b = (0,0,0,2)
	matrix V = (0,0,0,0 \ 0,0,0,0 \ 0,0,1,0 \ 0,0,0,1)
	ereturn repost b = b V = V, findomitted
end
post1
repost1
local c : colnames e(b)
display "`c'"
* Factor variables declared balanced or observed are named in e().
clear
set obs 2
gen a = _n
gen g = _n
char a[_fv_design] asbalanced
char g[_fv_design] asobserved
program define post2, eclass
	matrix b = (1,2,3,4)
	matrix colnames b = 1.a 2.a 1.g#c.x _cons
	matrix V = I(4)
	matrix colnames V = 1.a 2.a 1.g#c.x _cons
	matrix rownames V = 1.a 2.a 1.g#c.x _cons
	ereturn post b V
end
post2
ereturn list
* V's names must be b's; an omitted mark on b's side only is allowed.
program define post3, eclass
	args bn vn
	matrix b = (1,2)
	matrix colnames b = `bn' _cons
	matrix V = I(2)
	matrix colnames V = `vn' _cons
	matrix rownames V = `vn' _cons
	ereturn post b V
	local c : colnames e(b)
	display "`c'"
end
post3 o.x x
post3 x o.x
post3 LL.x L2.x
post3 x y
