* _rmcoll: the collinearity check of command-language estimators.
insheet using mtcars.csv, clear
generate double w2 = wt*2 + 1
_rmcoll wt hp w2
return list
_rmcoll wt hp w2, forcedrop
display "`r(varlist)'"
* without a constant, a shifted copy is not collinear
_rmcoll wt w2, noconstant
display "`r(varlist)'" " " r(k_omitted)
generate z = _n == 1
_rmcoll am wt z, logit
return list
_rmcoll wt, logit probit
* logit also returns the rules and the means of the kept regressors.
_rmcoll am wt z, logit
matrix list r(rules)
matrix list r(mns)
* Outcome tables of multinomial and ordered outcomes.
_rmcoll gear wt hp, mlogit baseoutcome(5)
return list
matrix list r(b0)
matrix list r(out)
_rmcoll gear wt, mlogit noconstant
display r(ll_0)
matrix list r(b0)
* A tie in frequency picks the lower outcome as the base.
generate byte half = mod(_n, 2)
_rmcoll half wt, mlogit
display r(baseout)
capture noisily _rmcoll gear wt, mlogit baseoutcome(7)
_rmcoll carb wt w2, oprobit
matrix list r(b0)
matrix list r(cat)
capture noisily _rmcoll am wt if am == 1, ologit
capture noisily _rmcoll am wt if _n == 1, mlogit
capture noisily _rmcoll am wt, ologit mlogit
* touse(): observations that leave the sample get 0.
generate byte t = 1
replace hp = . in 3
_rmcoll mpg wt hp, touse(t)
list t in 1/4
generate int t2 = 1
capture noisily _rmcoll mpg wt, touse(t2)
