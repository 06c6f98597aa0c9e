* Row and column names, with equations; a short list is completed from its
* last word and a long one is refused.
matrix A = J(2,3,0)
matrix colnames A = x y z
matrix list A
matrix colnames A = eq1:x eq1:y eq2:z
matrix list A
matrix coleq A = e
matrix list A
matrix colnames A = eq2:
matrix list A
matrix colnames A = w
matrix list A
matrix rownames A = a b c
matrix rownames A =
matrix rownames A = L.gdp 1.grp
matrix list A
matrix roweq A = first second
matrix list A
matrix colnames nothere = a
* Names follow the matrix through transposes, products and joins.
matrix B = A'
matrix list B
matrix C = A \ A
matrix list C, nonames
* The names as macro texts, and the name lists of stored results.
matrix colnames A = eq1:x eq1:L.y eq2:_cons
local c : colnames A
display "`c'"
local c : coleq A
display "`c'"
local c : colfullnames A, quoted
display `"`c'"'
local c : rownames A
display "`c'"
local c : rownames nothere
local c : rownames r(nothere)
program define post1, eclass
	matrix b = (1,2)
	matrix colnames b = x _cons
	ereturn post b
	ereturn local cmd "post1"
	ereturn scalar k = 2
end
post1
local c : colnames e(b)
display "`c'"
local c : rownames e(b)
display "`c'"
local c : roweq e(b)
display "`c'"
local c : e(macros)
display "`c'"
local c : e(scalars)
display "`c'"
local c : e(matrices)
display "`c'"
local c : rownames e(b
