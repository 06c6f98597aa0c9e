* _ROBUST's options, checks and design edge cases.
clear
set type double
input s x st p f w
1 1 1 1 .1 1
-1 2 1 1 .1 2
2 3 1 2 .1 1
-2 4 2 3 .2 1
1 5 2 3 .2 3
-1 6 2 4 .2 1
end
matrix V = (1, 0 \ 0, 1)
matrix colnames V = x _cons
matrix rownames V = x _cons
matrix V0 = V
* options and checks
capture noisily _ROBUST s, variance(V) psu(p) cluster(st)
display _rc
capture noisily _ROBUST s, variance(V) srssubpop
display _rc
capture noisily _ROBUST s, variance(V) minus(-1)
display _rc
capture noisily _ROBUST s, variance(nosuch)
display _rc
matrix A = (1, 2 \ 3, 4)
capture noisily _ROBUST s, variance(A)
display _rc
capture noisily _ROBUST s x, variance(V)
display _rc
ereturn clear
capture noisily _ROBUST s
display _rc
capture noisily _ROBUST s, variance(V) nofat
display _rc
* an empty sample: r(N) only, V unchanged
_ROBUST s if x > 10, variance(V)
return list
assert mreldif(V, V0) == 0
* a stratum with one PSU: an error, or with nofatal a zero variance
capture noisily _ROBUST s if p != 2, variance(V) strata(st) psu(p)
display _rc
_ROBUST s if p != 2, variance(V) strata(st) psu(p) nofatal
matrix list V
return list
matrix V = V0
capture noisily _ROBUST s in 1, variance(V) cluster(p)
display _rc
capture noisily _ROBUST s in 3/5, variance(V) strata(st)
display _rc
* too few observations for minus()
capture noisily _ROBUST s in 1/2, variance(V) minus(2)
display _rc
* fpc checks: a rate in one stratum and a count in the other; differing
* within a stratum; negative; a count below the PSUs sampled
replace f = 5 if st == 2
capture noisily _ROBUST s, variance(V) strata(st) psu(p) fpc(f)
display _rc
replace f = .1 if st == 2
replace f = .1000000001 in 2
_ROBUST s, variance(V) strata(st) psu(p) fpc(f)
matrix V = V0
replace f = .3 in 2
capture noisily _ROBUST s, variance(V) strata(st) psu(p) fpc(f)
display _rc
replace f = -1 in 2
capture noisily _ROBUST s, variance(V) strata(st) psu(p) fpc(f)
display _rc
replace f = 1.5
capture noisily _ROBUST s, variance(V) cluster(p) fpc(f)
display _rc
* a rate of 1 leaves nothing to estimate
replace f = 1
_ROBUST s, variance(V) strata(st) psu(p) fpc(f)
matrix list V
matrix V = V0
* frequency weights count each row w times; minus(0) has no small-sample
* factor; zero weights stay in with zeroweight
expand w, generate(copy)
_ROBUST s, variance(V) minus(0)
matrix list V
matrix V1 = V
matrix V = V0
_ROBUST s [fw=w] if !copy, variance(V) minus(0)
assert mreldif(V, V1) < 1e-15
matrix V = V0
replace w = 0 in 1
_ROBUST s [pw=w] if !copy, variance(V)
return list
_ROBUST s [pw=w] if !copy, variance(V) zeroweight
return list
replace w = 1.5 in 1
capture noisily _ROBUST s [fw=w] if !copy, variance(V)
display _rc
replace w = -1 in 1
capture noisily _ROBUST s [pw=w] if !copy, variance(V)
display _rc
* analytic weights act through their relative sizes only
replace w = cond(_n == 1, 1, w)
generate w2 = 2*w
matrix V = V0
_ROBUST s [aw=w] if !copy, variance(V)
matrix Va = V
matrix V = V0
_ROBUST s [aw=w2] if !copy, variance(V)
assert mreldif(V, Va) < 1e-15
matrix list V
