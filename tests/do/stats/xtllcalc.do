* _XTLLCalc: the random-intercept log likelihood at fixed coefficients
* against direct numerical integration (xtllcalc_ref.py: probit
* -6.1737275734655, logit -6.80830470922231), where lnf() puts the running
* total, the adaptive form at unit scale against the plain one, the stored
* gradient and negative Hessian, and the failures.
clear
input id x y
1 0.4 1
1 -0.3 0
1 0.9 1
1 0.1 1
2 0.2 0
2 -0.8 0
2 0.5 0
3 1.1 1
3 0.6 1
3 -0.2 1
4 -0.5 0
4 0.3 1
end
gen byte one = 1
gen double xb = 0.8 * x - 0.1
gen double lnf = .
matrix b = (0.8, -0.1, ln(0.5))
matrix colnames b = x _cons lnsig2u
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) probit noadapt quad(30)
display %12.9f lnf[12] - (-6.1737275734655)
list id lnf
matrix list g
matrix list H
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) logit noadapt quad(30)
display %12.9f lnf[12] - (-6.80830470922231)
* adaptive at scale 1 and location 0 is the plain rule
gen double shat = 1
gen double hh = 0
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g2) negH(H2) logit shat(shat) hh(hh) quad(30)
display %12.9f lnf[12] - (-6.80830470922231)
display mreldif(g, g2) + mreldif(H, H2)
* at the panels' own location and scale 12 points come close
replace shat = 0.6
replace hh = 0.3 * (y - 0.5)
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g2) negH(H2) logit shat(shat) hh(hh)
display %9.6f lnf[12] - (-6.80830470922231)
* madapt moves shat() and hh() to each panel's posterior and stays close
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g2) negH(H2) logit shat(shat) hh(hh) madapt quad(8)
display %9.6f lnf[12] - (-6.80830470922231)
list id shat hh if lnf != 0
* panel weights multiply each panel's part
gen byte two = 2
_XTLLCalc y x, xbeta(xb) w(two) lnf(lnf) ivar(id) b(b) g(g2) negH(H2) logit noadapt quad(30)
display %12.9f lnf[12] - 2 * (-6.80830470922231)
* an in range ends a panel where it ends
_XTLLCalc y x in 1/6, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) probit noadapt
list id lnf in 1/6
* failures
_XTLLCalc , xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) probit noadapt
_XTLLCalc y x, w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) probit noadapt
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) probit
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) probit shat(shat)
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) g(g) negH(H) probit noadapt
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) negH(H) probit noadapt
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) probit noadapt
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) b(b) g(g) negH(H) probit noadapt
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(nosuch) g(g) negH(H) probit noadapt
matrix B2 = (1, 2 \ 3, 4)
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(B2) g(g) negH(H) probit noadapt
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) probit logit noadapt
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) noadapt
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) probit noadapt bogus
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) probit noadapt quad(0)
matrix b1 = (1)
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b1) g(g) negH(H) probit noadapt
* a panel whose likelihood underflows makes the total missing from there on
replace xb = 40 in 5/7
_XTLLCalc y x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) probit noadapt
list id lnf if id >= 2
