* correlate: layouts, r() results and errors
clear
input x y z str5 s c
1 2 3 "a" 4
2 1 5 "b" 4
3 4 4 "c" 4
4 3 9 "d" 4
5 7 1 "e" 4
end
* a string variable is noted and left out of the matrix
correlate x y z s
return list
matrix list r(C)
* covariances: leading blank and %8.0g; no r(rho)
correlate x y, covariance
return list
* one variable: its own variance or correlation, never cells outside the
* matrix
correlate x
assert r(rho) == 1
correlate x, covariance
assert r(cov_12) == 2.5 & r(Var_1) == 2.5 & r(Var_2) == 2.5
* a constant variable has "." correlations
correlate x c y
matrix list r(C)
* means table (minima and maxima kept exactly) and aweights normalised
correlate x y [aw=x], means
* nine variables: blocks of 7 and 2 columns; wrap puts all in one
gen a1 = x^2
gen a2 = ln(x)
gen a3 = sqrt(x)
gen a4 = y - x
gen a5 = z * y
gen a6 = mod(z, 3)
correlate x y z a1 a2 a3 a4 a5 a6
correlate x y z a1 a2 a3 a4 a5 a6, wrap
* errors
capture noisily correlate s
assert _rc == 102
capture noisily correlate x y if x < 2
assert _rc == 2000 & r(N) == 0
capture noisily correlate x y, nosuch
assert _rc == 198
* under by a group without observations is not an error
gen g = x > 1
by g, sort: correlate x y
