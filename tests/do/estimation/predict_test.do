* predict and test after regress, logit and probit.
insheet using mtcars.csv, clear
quietly regress mpg wt hp
predict xb
predict double r, residuals
predict s, stdp
predict h if cyl == 4, hat
predict double sf in 1/2, stdf
describe xb r s h sf
list mpg xb r s h in 1/4
test wt
test hp
test wt hp
test wt = hp
test 2*wt + hp = 1
test (wt = 0) (hp = 0)
test wt, accumulate
return list
test hp, notest
test nosuch
test wt = =
predict p, pr
quietly logit am wt hp
predict p
predict lxb, xb
list am p lxb in 1/3
test wt hp
display r(chi2) " " r(df) " " r(p)
predict r2, residuals
quietly probit am wt
predict pp
list pp in 1/2
predict xb
clear
predict z
