* Ordered logit and probit: logs, tables, notes, replay and errors.
insheet using mtcars.csv, clear
ologit gear wt hp
ologit, or table
display e(k_cat) " " e(N_cd) " " e(df_m) " " "`e(chi2type)'" " " "`e(cmd)'"
matrix list e(cat)
oprobit gear wt, robust nolog
display "`e(vcetype)'" " " "`e(crittype)'"
* replay of the other model
ologit
* two categories: one cutpoint
oprobit am wt, nolog table
* no regressors: the cutpoints give back the observed shares
quietly ologit gear
display %9.6f invlogit(_b[_cut1]) " " %9.6f invlogit(_b[_cut2]) - invlogit(_b[_cut1])
* the iteration limit: not reported as converged
ologit gear wt hp, iterate(1) nolog
display e(converged) " " e(ic)
* a collinear regressor is dropped
generate double wt2 = 2*wt
oprobit gear wt wt2, nolog
* a separated outcome leaves observations completely determined
clear
input y x
1 -30
1 -29
2 -1
3 0
2 1
3 2
3 30
end
ologit y x, nolog
display e(N_cd)
* errors: a constant outcome, too many categories, no observations
clear
set obs 60
generate y = 1
generate x = _n
ologit y x
replace y = _n
ologit y x
ologit y x if x > 100
* predictions: labels, linear prediction and its standard error, errors
insheet using mtcars.csv, clear
quietly oprobit gear wt
predict p
predict double xb, xb
predict double se, stdp
describe p xb se
generate double d = abs(xb - _b[wt]*wt) + abs(se - abs(wt)*_se[wt])
summarize d
predict q, outcome(7)
predict q, xb stdp
predict q, outcome(#1) xb
* an offset: Wald test, and no constant-only baseline to compare with
quietly ologit gear wt, offset(qsec)
display "`e(chi2type)'" " " e(ll_0) " " e(r2_p) " " e(df_m)
predict double p1 in 1/2
predict double p2 in 1/2, nooffset
list p1 p2 in 1/2
* one cluster gives no usable variance
clear
set obs 60
gen x = _n/10
gen y = 1 + (x + mod(_n*7,5) > 4) + (x + mod(_n*3,7) > 7)
gen c = 1
ologit y x, cluster(c) nolog
