* logit and probit: iteration logs, tables, notes and errors.
insheet using mtcars.csv, clear
logit am wt
logit, or
probit am wt hp, nolog
logit am wt hp, robust
logit am wt, cluster(cyl) nolog
display e(N_clust) " " e(chi2) " " "`e(chi2type)'"
logit am wt, noconstant nolog
* the iteration limit: the fit is not reported as converged
logit am wt hp, iterate(2)
display e(converged) " " e(ic)
* a regressor is dropped as collinear
generate double wt2 = 3*wt
logit am wt wt2, nolog
* a linear predictor beyond the bound makes observations completely determined
clear
input y x
0 -100
0 -2
0 -1
1 0
0 1
1 2
1 3
1 100
1 120
end
logit y x
display e(N_cds) " " e(N_cdf)
* perfect prediction: z = 1 only among successes, so z != 0 predicts success
generate z = _n == 8
logit y x z, nolog
display e(N) " " colsof(e(b))
* complete separation
generate s = y*10 + x/1000
logit y s
* errors
logit y x if y == 1
_probit
logit y x, tolerance(0.5)
logit y x, iterate(16001)
logit y x [aweight=x]
generate w = 1.5
logit y x [fweight=w]
