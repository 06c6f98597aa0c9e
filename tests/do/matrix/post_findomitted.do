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
