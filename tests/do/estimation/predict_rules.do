* predict after a logit that dropped a perfect predictor: the rule's
* observations get no prediction, the decided outcome with rules, the
* model's prediction with asif; e(rules) records the rule.
clear
set obs 12
gen y = _n > 5
gen x = mod(_n, 3)
gen z = 0
replace z = 5 in 9/12
gen w = mod(_n * 7, 5)
logit y x z w, nolog
matrix list e(rules)
* A replay shows the rule's note again.
logit
predict p
predict p2, rules
predict p3, asif
predict xb2, xb rules
predict s, stdp
list y x z p p2 p3 xb2 s, sep(0)
capture noisily predict bad, stdp rules
* A failure-predicting rule decides 0, and a rule whose variable is gone
* is assumed to hold.
gen y2 = 1 - y
quietly probit y2 x z w
predict q2, rules
assert q2 == 0 in 9/12
rename z zz
predict q
* After a fit without rules e(rules) is a row of zeros.
quietly logit y x
matrix list e(rules)
* Variance-based statistics other than stdp and hat need an unweighted
* fit; nolabel leaves the new variable unlabelled.
quietly regress y x [aweight=w]
capture noisily predict a, stdf
predict h, hat
quietly regress y x
predict c, rstudent nolabel
describe c
capture noisily predict d, rules
* Outcome = x > 3 except at x == 3: with rules the observations above 3
* are successes and those below failures.
clear
set obs 12
gen x = cond(_n <= 2, 1, cond(_n >= 11, 5, 3))
gen y = _n >= 11 | (_n > 2 & mod(_n, 2) == 0)
gen u = mod(_n * 5, 7)
logit y x u, nolog
matrix list e(rules)
predict p, rules
list x y p if x != 3, sep(0)
* constant() puts a variable in place of the constant's 1.
quietly regress y u
generate half = 0.5
predict xc, xb constant(half)
assert reldif(xc, _b[u]*u + 0.5*_b[_cons]) < 1e-6
* An offset posted as ln(name) is an exposure: its logarithm is added, and
* a value at or below 0 gives no prediction; an offset that is gone is
* reported.
program define setoffset, eclass
	ereturn local offset `0'
end
quietly logit y u
generate double ex = u
setoffset ln(ex)
predict double xe, xb
assert reldif(xe, _b[u]*u + _b[_cons] + ln(ex)) < 1e-12 if u > 0
assert xe == . if u <= 0
setoffset gone
capture noisily predict double xg, xb
display _rc
