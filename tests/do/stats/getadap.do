* mode and curvature scale of each panel's integrand (the values agree with a
* direct maximisation in R to 1e-8)
clear
input id y x
1 1 0.5
1 1 -0.3
1 0 1.2
2 0 0.1
2 0 -0.8
2 0 0.4
2 1 0.0
3 1 2.0
3 1 1.5
3 1 0.7
4 0 0.3
end
generate double hh = -9
generate double sh = -9
matrix b = (0.5, -0.2, ln(1.44))
_GetAdap y x, shat(sh) hh(hh) ivar(id) b(b) probit
list id hh sh, noobs sepby(id)
* the same panels as counts under a Poisson model, the first two only
replace hh = -9
replace sh = -9
replace y = 3 in 1
replace y = 2 in 5
_GetAdap y x in 1/7, shat(sh) hh(hh) ivar(id) b(b) poisson
list id hh sh, noobs sepby(id)
* logit without a constant: b holds the slope and the variance only
matrix b2 = (0.5, 0)
_GetAdap y x in 1/3, shat(sh) hh(hh) ivar(id) b(b2) logit noconstant
display %12.8f hh[1] "  " %12.8f sh[1]
* errors
_GetAdap y x, hh(hh) ivar(id) b(b) probit
_GetAdap y x, shat(sh) ivar(id) b(b) probit
_GetAdap y x, shat(sh) hh(hh) b(b) probit
_GetAdap y x, shat(sh) hh(hh) ivar(id) probit
_GetAdap y x, shat(sh) hh(hh) ivar(id) b(b)
_GetAdap y x, shat(sh) hh(hh) ivar(id) b(b) probit logit
_GetAdap y x, shat(sh) hh(hh) ivar(id) b(b) intreg
_GetAdap y x, shat(sh) hh(hh) ivar(id) b(nosuch) probit
matrix bc = b'
_GetAdap y x, shat(sh) hh(hh) ivar(id) b(bc) probit
matrix bs = (0.5)
_GetAdap y x, shat(sh) hh(hh) ivar(id) b(bs) probit
_GetAdap, shat(sh) hh(hh) ivar(id) b(b) probit
_GetAdap y x, shat(sh) hh(hh) ivar(id) b(b) probit bogus
