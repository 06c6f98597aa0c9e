* Estimators under by: each group's fit equals the fit restricted to the
* group, an empty group passes silently, and replays are refused.
insheet using mtcars.csv, clear
generate g = vs
* two rows with no data form a group with no observations
set obs 34
replace g = -1 if g == .
generate cens = cond(mpg < 17, -1, cond(mpg > 30, 1, 0)) if mpg < .
sort g
* e(b) of the last by group against the same fit on that group alone
program define check_last
  args model opts
  matrix by_b = e(b)
  quietly `model' if g == 1, `opts'
  display "`model': " mreldif(by_b, e(b))
end
by g: logit am mpg, nolog
check_last "logit am mpg" "nolog"
* an if that empties the last group leaves the first group's results
by g: logit am mpg if g < 1, nolog
matrix by_b = e(b)
quietly logit am mpg if g == 0, nolog
display "logit g==0: " mreldif(by_b, e(b))
by g: probit am mpg, nolog
check_last "probit am mpg" "nolog"
by g: ologit gear wt, nolog
check_last "ologit gear wt" "nolog"
by g: oprobit gear wt, nolog
check_last "oprobit gear wt" "nolog"
by g: tobit mpg wt, ll(17) nolog
check_last "tobit mpg wt" "ll(17) nolog"
by g: cnreg mpg wt, censored(cens) nolog
check_last "cnreg mpg wt" "censored(cens) nolog"
by g: mlogit gear mpg, nolog
check_last "mlogit gear mpg" "nolog"
by g: clogit am wt, group(cyl) nolog
check_last "clogit am wt" "group(cyl) nolog"
by g: regress mpg wt
check_last "regress mpg wt"
* the user's if condition is kept inside each group
by g: regress mpg wt if hp > 100
matrix by_b = e(b)
quietly regress mpg wt if g == 1 & hp > 100
display "regress if: " mreldif(by_b, e(b))
* weights, factor variables and options reach each group's fit
quietly by g: regress mpg i.cyl [aw=hp], robust
matrix by_b = e(b)
quietly regress mpg i.cyl if g == 1 [aw=hp], robust
display "regress weights: " mreldif(by_b, e(b)) " " e(N) " " "`e(vcetype)'"
version 10: by g: anova mpg cyl
check_last "version 10: anova mpg cyl"
version 10: by g: manova mpg wt = cyl
check_last "version 10: manova mpg wt = cyl"
* replays and the commands whose fit takes no by prefix
by g: logit
by g: logit am mpg, score(s)
by g: mlogit
by g: regress
by g: _regress mpg wt
by g: regress mpg wt in 1/10
by g: anova mpg cyl
version 10: by g: anova
