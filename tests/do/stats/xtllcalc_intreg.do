* _XTLLCalc for interval regression: the random-intercept log likelihood at
* fixed coefficients against direct numerical integration
* (xtllcalc_intreg_ref.py: -10.7362101677072), the adaptive and madapt
* forms, the signs of the two scale parameters, the stored derivatives and
* the failures of the interval form.
clear
input id x y1 y2 ct
1 0.4 1.2 1.2 1
1 -0.3 . 0.1 2
1 0.9 1.5 . 3
1 0.1 0.2 0.9 4
2 0.2 -0.4 -0.4 1
2 -0.8 -1.5 -0.2 4
2 0.5 . 0.0 2
3 1.1 2.0 2.0 1
3 0.6 0.8 . 3
3 -0.2 0.3 0.3 1
end
gen byte one = 1
gen double xb = 0.5 * x + 0.2
gen double lnf = .
matrix b = (0.5, 0.2, 0.8, 0.6)
matrix colnames b = x _cons sigma_u sigma_e
_XTLLCalc y1 y2 x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) intreg cvar(ct) noadapt quad(60)
display %9.6f lnf[10] - (-10.7362101677072)
list id lnf
matrix list g
matrix list H
* madapt puts the nodes at each panel's posterior: 12 points come close
gen double shat = 1
gen double hh = 0
_XTLLCalc y1 y2 x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g2) negH(H2) intreg cvar(ct) shat(shat) hh(hh) madapt quad(12)
display %12.9f lnf[10] - (-10.7362101677072)
list id shat hh if lnf != 0
display mreldif(g, g2) < 1e-4
* negative scale parameters: the same likelihood, sign-flipped gradients
matrix bn = (0.5, 0.2, -0.8, -0.6)
_XTLLCalc y1 y2 x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(bn) g(g3) negH(H3) intreg cvar(ct) noadapt quad(60)
display %9.6f lnf[10] - (-10.7362101677072)
display g3[1,3] + g[1,3]
display g3[1,4] + g[1,4]
display H3[3,4] - H[3,4]
* an interval of width 0 has probability 0: missing from that panel on
replace y2 = y1 in 4
_XTLLCalc y1 y2 x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) intreg cvar(ct) noadapt
list id lnf if lnf != 0
* failures: cvar() missing, b() too short for the list
_XTLLCalc y1 y2 x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) intreg noadapt
matrix b3 = (0.5, 0.8, 0.6)
_XTLLCalc y1 y2 x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b3) g(g) negH(H) intreg cvar(ct) noadapt
* a string bound is refused
gen str1 s = "a"
_XTLLCalc y1 s x, xbeta(xb) w(one) lnf(lnf) ivar(id) b(b) g(g) negH(H) intreg cvar(ct) noadapt
