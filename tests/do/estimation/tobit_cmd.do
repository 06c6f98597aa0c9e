* Tobit and censored-normal regression: output, summaries, replay, errors.
insheet using mtcars.csv, clear
tobit mpg wt, ll nolog
display e(llopt) " " e(N_lc) " " e(N_unc) " " e(N_rc) " " e(df_m) " " e(df_r)
tobit
* one right-censored observation: no plural
tobit mpg wt, ul(33) nolog
tobit mpg wt, ul(33) noconstant nolog
display e(ll_0)
generate byte c = cond(_n == 1, -1, cond(_n == 2, 1, 0))
cnreg mpg wt, censored(c) nolog
display "`e(censored)'" " " "`e(cmd)'"
tobit
tobit mpg wt, ll(17) nocoef
display e(N)
* errors
tobit mpg wt
cnreg mpg wt
tobit mpg wt, ll(40)
tobit mpg wt if mpg > 100, ll(0)
* predictions: the linear prediction (sigma left out) and its standard error
insheet using mtcars.csv, clear
quietly tobit mpg wt, ll(17)
predict double xb
predict double se, stdp
matrix V = e(V)
generate double d = abs(xb - (_b[wt]*wt + _b[_cons])) + abs(se - sqrt(wt^2*V[1,1] + 2*wt*V[1,2] + V[2,2]))
summarize d
describe xb se
predict p, pr
predict p, outcome(1)
* an offset: the constant-only start is taken net of it
quietly tobit mpg wt, ll(17) offset(qsec)
display e(converged) " " %9.4f _b[_cons] " " %9.4f _b[wt]
quietly tobit mpg wt, ll(17) iterate(0)
display e(converged)
