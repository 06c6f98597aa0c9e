* expand: copies appended at the end, the notes, and generate().
set obs 3
generate x = _n
expand 2
display _N, x[1], x[3], x[4], x[6]
drop _all
set obs 5
generate x = _n
generate c = 0 in 1
replace c = -1 in 2
replace c = 2.5 in 4
replace c = 1.4 in 5
expand c, generate(g)
display _N, x[6], x[7], g[1], g[3], g[6], g[7]
* The equals sign may be typed; if and in restrict the copies.
expand = 2 if x == 1
display _N
expand 3 in 2
display _N
* One observation created.
drop _all
set obs 1
generate x = 1
expand 2
* Errors: too many copies, options, a missing expression.
expand 1e10
display _N
expand 2, bogus
expand
expand 2, generate(x)
