* _estimates hold with real e() results: a hold takes them away with their
* sample marker, unhold brings them back, copy leaves them current.
program define post1, eclass
	args bx
	capture drop touse
	gen byte touse = x != 2
	matrix b = (`bx',2)
	matrix colnames b = x _cons
	matrix V = (4,.5 \ .5,9)
	matrix colnames V = x _cons
	matrix rownames V = x _cons
	ereturn post b V, esample(touse) depname(y) obs(2)
	ereturn local cmd "post1"
	ereturn scalar ll = -3.5
	global S_E_vce "robust"
end
clear
input x
1
2
3
end
post1 1
_estimates hold H1
* nothing current; the marker waits under the hold's name
ereturn list
di "[$S_E_vce]"
describe, fullnames
_estimates hold H2
_estimates hold H2, copy
_estimates hold H2, nullok varname(m2)
_estimates dir
di "`r(names)' | `r(varnames)'"
_estimates unhold H1
* the results are back, marker included
ereturn list
di "[$S_E_vce]"
count if e(sample)
matrix list e(V)
describe, fullnames
_estimates unhold H1
* a copy keeps the current results; restoring it replaces them
_estimates hold C, copy varname(cmark)
ereturn list
describe, fullnames
drop x
gen x = _n + 4
post1 10
matrix list e(b)
count if e(sample)
_estimates unhold C
* back to the held results and their sample, listed in their order
matrix list e(b)
count if e(sample)
ereturn list
* holds made twice, each with its own results
post1 20
_estimates hold A
post1 30
_estimates hold B
_estimates unhold A
matrix list e(b)
_estimates unhold B
matrix list e(b)
* dropping a hold drops its marker variable with it
_estimates hold D
describe, fullnames
_estimates drop D
describe, fullnames
ereturn list
* a marker variable changed while held no longer marks the sample
post1 40
_estimates hold F
replace F = 2 in 1
_estimates unhold F
matrix list e(b)
describe, fullnames
* with every slot taken, a hold of real results is refused and keeps them
ereturn clear
_estimates clear
forvalues i = 1/300 {
  quietly _estimates hold S`i', nullok
}
post1 50
_estimates hold S301
matrix list e(b)
count if e(sample)
_estimates clear
* a restore hold brings the caller's results back when the program ends
post1 60
program define autorest
	_estimates hold P, restore
	post1 70
	matrix list e(b)
end
autorest
matrix list e(b)
count if e(sample)
_estimates dir
* estimates under old versions: the ereturn subcommands and the holds
post1 80
version 7: estimates hold O
version 7: estimates list
version 7: estimates dir
version 7: estimates unhold O
matrix list e(b)
version 7: estimates clear
ereturn list
version 7: estimates bogus
