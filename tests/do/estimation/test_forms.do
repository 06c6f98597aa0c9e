* test's equation forms ([eq], [eq]: list, [eq1=eq2] with common and
* constant), [eq] references in equations, minimum and matvlc().
insheet using mtcars.csv, clear
quietly regress mpg wt hp disp
* [#1] tests the whole model but the constant: the model F.
test [#1]
assert reldif(r(F), e(F)) < 1e-10
test [#1], constant
test [#1]: wt hp
test [#1]wt = [#1]hp
test _b[wt] = 2*_b[hp], matvlc(M)
matrix list M
matrix VV = e(V)
assert reldif(M[1,1], VV[1,1] + 4*VV[2,2] - 4*VV[1,2]) < 1e-10
capture noisily test [foo]
capture noisily test [#1], matvlc(1bad)
* Results with two equations.
matrix b = (1, 2, 3, 4, 5)
matrix colnames b = eq1:x eq1:_cons eq2:x eq2:z eq2:_cons
matrix V = I(5)
matrix V[1,3] = 1
matrix V[3,1] = 1
matrix V[3,3] = 2
matrix rownames V = eq1:x eq1:_cons eq2:x eq2:z eq2:_cons
matrix colnames V = eq1:x eq1:_cons eq2:x eq2:z eq2:_cons
ereturn post b V
test [eq1]
test [eq2]
capture noisily test [eq1=eq2]
test [eq1=eq2], common
test [eq1=eq2], common constant
test [eq1=eq2]: x
test x
test [eq1]x - [eq2]x = 0
test _b[eq2:z] = 1
test [eq2]: z, accumulate
test [eq2]x [eq1]x, notest
* b varies only with a: minimum leaves b out of R V R'.
matrix V = I(3)
matrix V[1,2] = 1
matrix V[2,1] = 1
matrix b = (1, 2, 3)
matrix colnames b = a b c
matrix rownames V = a b c
matrix colnames V = a b c
ereturn post b V
test a b, matvlc(N)
matrix list N
test a b, minimum matvlc(N)
matrix list N
capture noisily test [eq3]
* factor levels are coefficient names in equations too
clear
set obs 30
gen cyl = 4 + 2*mod(_n,3)
gen am = mod(_n,2)
gen y = cyl + am + mod(_n*7,5)
quietly regress y i.cyl am
test 6.cyl = 0
test 6.cyl = 8.cyl
test 6.cyl + 8.cyl = 1
