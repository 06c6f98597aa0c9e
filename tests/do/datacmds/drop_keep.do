* drop and keep: variables, observations, _all, and the errors.
set obs 10
generate x = _n
generate y = _n * 10
generate z = 1
* Observations.
drop in 1/2
display _N, x[1]
drop if x > 8
display _N
keep if x < 7
display _N, x[_N]
keep in 2/3
display _N, x[1], x[2]
drop if 0
drop if x == 3
display _N, x[1]
* Variables.
drop z
describe, short
keep x
describe, short
* keep _all changes nothing; drop _all empties the dataset.
keep _all
display _N
drop _all
display _N
describe, short
* Keeping every variable drops nothing; dropping every variable clears the
* observations too, and the dataset label.
set obs 2
generate a = 1
generate b = 2
label data "labelled"
keep a b
display _N
drop a b
describe, short
* The whole range is dropped at once.
set obs 74
generate w = 1
drop in 1/l
display _N
* Errors.
set obs 3
generate a = 1
drop
drop a if a > 1
drop a in 1
keep
drop nosuchvar
