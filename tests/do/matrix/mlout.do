* matrix mlout shows the table of posted results and fills the numbered
* results from the posted header.
matrix mlout
clear
set obs 10
gen x = _n
gen y = 2*_n
matrix b = (1.5, -2, 10)
matrix colnames b = x y _cons
matrix V = (0.25, 0, 0 \ 0, 4, 0 \ 0, 0, 1)
matrix colnames V = x y _cons
matrix rownames V = x y _cons
ereturn post b V, depname(price) obs(10) dof(7)
matrix mlout
* r() is cleared; the numbered results hold N, k and the residual df
display r(N) " " r(k) " " r(df_r)
display _result(1) " " _result(3) " " _result(5)
matrix mlout, level(90) plus
matrix mlout, eform(Odds)
matrix mlout, eform(a_title_too_long)
matrix mlout, bogus
* two equations: all of them, the first without its title, or neq(1)
matrix b = (1, 2, 3, 4)
matrix colnames b = first:x first:_cons second:y second:_cons
matrix V = I(4)
matrix colnames V = first:x first:_cons second:y second:_cons
matrix rownames V = first:x first:_cons second:y second:_cons
ereturn post b V, depname(price)
matrix mlout
matrix mlout, first
matrix mlout, neq(1)
* b without V: coefficients alone
matrix b = (1, 2)
matrix colnames b = x _cons
ereturn post b
matrix mlout
* without b nothing is shown, but the numbered results are filled
ereturn post, obs(5)
matrix mlout
display _result(1) " " _result(3)
* other results are refused
ereturn clear
matrix mlout
