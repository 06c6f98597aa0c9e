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
