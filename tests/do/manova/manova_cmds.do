* manova and manovatest: tables, error terms, constraint and transformed
* tests, both version forms, replays and errors.
insheet using mtcars.csv, clear
* am tested against cylinders within transmission, which is tested itself.
manova mpg disp = am / cyl|am /
display "`e(term_2)' `e(errorterm_1)' " e(df_1) " " e(df_2)
matrix list e(aux_1)
manovatest am / cyl|am
return list
* Too few denominator degrees of freedom for three variables.
capture noisily manova mpg disp hp = cyl am / cyl#am /
manova mpg disp hp = cyl##am
* A transformation: the difference of the first two variables.
matrix A = (1, -1, 0)
manovatest am, ytransform(A)
* Constraints on the coefficients: the first cylinder contrast.
matrix C = J(1, colsof(e(xpxinv)), 0)
matrix C[1, 1] = 1
matrix C[1, 3] = -1
manovatest, test(C)

version 10: manova mpg disp = cyl am cyl*am
version 10: manovatest am*cyl
version 10: manova
* One dependent variable: the four tests agree and are exact.
manova mpg = cyl
matrix list e(stat_1)

* Errors.
capture noisily manova mpg disp cyl
capture noisily manova = cyl
capture noisily manova mpg = / cyl
capture noisily manova mpg disp = cyl bogus
capture noisily manovatest vs
capture noisily manovatest / cyl
capture noisily manovatest c
capture noisily manovatest cyl, ytransform(nosuch)
matrix B = (1, 1)
capture noisily manovatest cyl, ytransform(B)
capture noisily version 10: manovatest cyl
regress mpg wt
capture noisily manovatest cyl
capture noisily manova
