* Output and errors of mlogit, clogit, _clogit_lf and qreg, and predict
* after them.
insheet using mtcars.csv, clear
* mlogit: table, replay with rrr, equations named by value labels
label define gl 3 three 4 four 5 five
label values gear gl
mlogit gear wt, nolog
mlogit, rrr
display e(k_out) " " e(baseout) " " e(ibaseout) " " e(k_eq) `" `e(eqnames)'"'
predict double a, outcome(four) xb
predict double b, equation(#1) stdp
predict double c, outcome(3) xb
predict double d, outcome(#3) stdp
predict double e, stddp equation(#1,#2)
predict double f, stddp equation(four,four)
assert c == 0 & d == 0 & f == 0
assert reldif(a, _b[four:wt]*wt + _b[four:_cons]) < 1e-12
list a b e in 1/2
* errors
capture noisily predict double z, stddp
capture noisily predict double z, xb equation(#1,#2)
capture noisily predict double z, outcome(7)
capture noisily predict double z, pc1
capture noisily mlogit gear wt, baseoutcome(7)
capture noisily mlogit gear wt if gear == 3
capture noisily mlogit gear wt in 1
* a constraint holds exactly
constraint 1 [four]wt = [five]wt
mlogit gear wt hp, constraints(1) nolog
assert _b[four:wt] == _b[five:wt]
label values gear
* clogit: notes on dropped groups and on regressors without variation
clogit am wt carb, group(cyl) nolog
clogit am wt drat, group(gear) or nolog
clogit vs mpg, group(am) nolog
* pc1 sums to 1 within each group; pu0 is the logistic of xb
predict double p1
predict double p0, pu0
predict double x, xb
assert reldif(p0, invlogit(x)) < 1e-12
by am, sort: generate double t = sum(p1)
by am: assert reldif(t[_N], 1) < 1e-12
capture noisily clogit am wt
generate double w = cond(_n == 1, 2, 1)
capture noisily clogit am wt [fweight=w], group(cyl)
capture noisily clogit am wt if am == 1, group(cyl)
* _clogit_lf: screening and its errors
_clogit_lf am, group(cyl) lnf(L0)
display L0
matrix bb = (1, 2)
capture noisily _clogit_lf am wt, group(cyl) beta(bb)
capture noisily _clogit_lf am wt, group(cyl)
* qreg: header, table, iteration limit, predict
qreg mpg wt hp
display e(convcode) " " e(ic) " " e(q_v)
qreg mpg wt, iterate(0)
display e(convcode)
qreg mpg wt hp, quantile(.25) nolog
predict double r, residuals
predict double xb
assert reldif(r, mpg - xb) < 1e-9
capture noisily qreg mpg wt, quantile(150)
