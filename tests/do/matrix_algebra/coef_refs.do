* Coefficient references after ereturn post: _b[], _coef[], _se[], equations.
display _b[x]
program define post1, eclass
	matrix b = (1.5,-2,3)
	matrix colnames b = weight y _cons
	matrix V = (4,.3,0 \ .3,9,0 \ 0,0,-1)
	matrix colnames V = weight y _cons
	matrix rownames V = weight y _cons
	ereturn post b V
end
post1
display _b[weight] " " _coef[y] " " _b[_cons] " " _se[weight] " " _se[y] " " _se[_cons]
display _b[wei] " " _b[w]
display _b[nosuch]
display _b[eq1:y]
display [eq1]y
display 2*_b[y] + _se[weight]
program define post2, eclass
	matrix b = (1,2,3,4)
	matrix colnames b = eq1:x eq1:_cons eq2:x eq2:_cons
	matrix V = I(4)*4
	matrix colnames V = eq1:x eq1:_cons eq2:x eq2:_cons
	matrix rownames V = eq1:x eq1:_cons eq2:x eq2:_cons
	ereturn post b V
end
post2
display _b[x] " " _b[eq2:x] " " [eq2]x " " [eq2]_b[x] " " [#2]_cons " " [eq2]_se[x]
display [eq2]_b[eq2:x]
display [eq3]x
display _b[eq3:x]
