* factor: tables of each method, replay, dropped and collinear variables,
* the identification bound, and the errors
quietly do fixtures/factor_reference_values.do
factor
factor mpg disp hp drat wt qsec, factors(2)
return list
factor
* more than six factors: the uniqueness column starts a block of its own
gen x1 = mpg + disp / 100
gen x2 = hp * drat
gen x3 = wt - qsec
gen x4 = sqrt(disp)
gen x5 = ln(hp)
gen x6 = drat ^ 2
factor mpg disp hp drat wt qsec x1 x2 x3, pc factors(7)
factor mpg disp hp drat wt qsec x2 x3 x4 x5 x6, factors(6) mineigen(-1)
factor mpg disp hp drat wt qsec, pcf factors(5) mineigen(0)
factor mpg disp hp drat wt qsec, ipf factors(2) citerate(0)
factor mpg disp hp drat wt qsec, pc covariance factors(2)
factor mpg disp hp drat wt qsec [aweight=wt], pf factors(1)
factor mpg disp hp drat wt qsec [fweight=4], pf factors(1) notableout
display r(N)
* a constant variable is dropped with a note
gen c = 3
factor mpg c disp hp, factors(1)
* collinear variables: a note and a fit with pf, an error with ml
factor mpg disp x1 hp, factors(1)
factor mpg disp x1 hp, ml factors(1)
* maximum likelihood: the log, the tests, replay, the identification bound
factor mpg disp hp drat wt qsec, ml factors(2)
factor
factor mpg disp hp, ml factors(2) nolog
* restarts on data with a single maximum; random starts reach it too
factor mpg disp hp drat wt qsec, ml factors(2) protect(2) nolog
display r(protect_multiple)
set seed 12345
quietly factor mpg disp hp drat wt qsec, ml factors(2) random nolog
display %9.4f r(ll)
* defaulted factors: cut to the identification bound (3 of 6)
factor mpg disp hp drat wt qsec, ml nolog
* a Heywood case: two nearly equal variables, a uniqueness held at 0
gen y = mpg + 0.01 * (mod(_n, 3) - 1)
factor mpg y hp drat qsec, ml factors(1) nolog
* e(sample) marks the observations used
quietly factor mpg disp hp drat wt qsec in 5/20, factors(1)
count if e(sample)
* errors
factor mpg
factor mpg disp, ml
factor mpg disp hp, factors(4)
factor mpg disp hp, factors(0)
factor mpg disp hp, pf ml
factor mpg disp hp, pc citerate(2)
factor mpg disp hp, ipf citerate(-2)
factor mpg disp hp if mpg > 100
replace c = 0
factor c, pc
gen c2 = 1
factor c c2
gen g = _n > 16
sort g
by g: factor mpg disp hp, factors(1)
by g: factor_cmd8
ereturn clear
factor
