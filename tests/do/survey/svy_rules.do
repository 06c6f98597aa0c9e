* _svy's options, variable kinds and design edge cases.
clear
set type double
input y x z st p g w
1 2 3 1 1 1 1
2 1 4 1 1 2 2
3 4 1 1 2 1 1
4 3 2 2 3 0 1
5 6 5 2 4 2 3
6 5 6 2 4 1 1
end
* the kinds of the variable groups
_svy (y x) (z), type(mean total) b(b) variance(V)
matrix list b
_svy (y x) (z), type(m tot) b(b2)
assert mreldif(b, b2) == 0
_svy (z) (y x), type(total ratio) b(b)
matrix list b
capture noisily _svy y x z, type(ratio)
display _rc
capture noisily _svy y x, type(xyz)
display _rc
capture noisily _svy (y) (x)
display _rc
capture noisily _svy (y) (x), type(mean mean)
display _rc
* options that do not go together
capture noisily _svy y, jknife novariance
display _rc
capture noisily _svy y, by(g) nby(2) jknife
display _rc
capture noisily _svy y, nby(2)
display _rc
capture noisily _svy y, type(total) jknife
display _rc
capture noisily _svy y, b(1bad)
display _rc
* vsrs(*): the srs variance without a matrix
_svy y, vsrs(*)
return list
* one observation: the unit message of each mode
capture noisily _svy y in 1
display _rc
capture noisily _svy y in 1, psu(p)
display _rc
capture noisily _svy y in 3/5, strata(st)
display _rc
capture noisily _svy y in 1, novariance
display _rc
_svy y, strata(st) psu(p) novariance
return list
* group values: 0 stays in the sample; 2.5 or nby + 1 are errors
_svy y, by(g) nby(2) b(b) obs(o)
return list
matrix list b
matrix list o
replace g = 2.5 in 1
capture noisily _svy y, by(g) nby(2)
display _rc
replace g = 3 in 1
capture noisily _svy y, by(g) nby(2)
display _rc
replace g = 1 in 1
* a group without weight, a ratio with a zero denominator
replace w = 0 if g == 2
_svy y [pw=w], by(g) nby(2) b(b) variance(V)
matrix list b
matrix list V
return list
generate zero = 0
_svy y zero, type(ratio)
return list
* the jackknife: unweighted estimates, weights in [0, 1]
_svy y [pw=w], jknife
return list
replace w = 1.2 in 1
capture noisily _svy y [pw=w], jknife
display _rc
replace w = -1 in 1
capture noisily _svy y [pw=w]
display _rc
* an empty sample
_svy y if y > 10
return list
