* Column summaries over a weighted sample.
clear
set obs 8
gen a = mod(_n,3)+1
gen x = _n
gen w = 1
* the last observation has weight zero and a level of its own
replace w = 0 in 8
replace a = 7 in 8
replace w = 3 in 1
_fvsum i.a x i.a#c.x [fw=w]
return list
matrix list r(means)
* without weights, restricted to a sample
_fvsum i.a if x <= 4
return list
matrix list r(means)
* the sample excludes observations with a missing member
replace x = . in 2
_fvsum c.x#i.a
display r(N) " " r(sum_w)
matrix list r(means)
_fvsum
_fvsum i.a [aw=x], noisily
