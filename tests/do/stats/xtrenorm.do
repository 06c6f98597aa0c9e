* _XTRENORM: random-intercept probit, Poisson, linear and interval
* regression fits against R's maximum-likelihood fits of the same models
* (fixtures/make_re_fits.R: the 12-point Gauss-Hermite likelihood, the
* linear model in closed form), the starting correlation search, the
* results, the options and the failures.
quietly do fixtures/re_fits_values.do
quietly do fixtures/re_panel_data.do
gen byte one = 1
matrix b0 = (0, 0, 0, 0)
_XTRENORM yb x1 x2, i(id) w(one) b(b0) probit quad(12)
ereturn list
matrix list e(b)
display mreldif(e(b), ref_probit_b) < 1e-6
display reldif(e(ll), ref_probit_ll) < 1e-8
matrix vd = vecdiag(e(V))
display mreldif(vd, ref_probit_vd) < 1e-4
count if e(sample)
_XTRENORM yc x1 x2, i(id) w(one) b(b0) poisson quad(12) nolog
display e(cmd) "  " e(depvar)
display mreldif(e(b), ref_poisson_b) < 1e-6
display reldif(e(ll), ref_poisson_ll) < 1e-8
matrix vd = vecdiag(e(V))
display mreldif(vd, ref_poisson_vd) < 1e-4
matrix b1 = (0, 0, 0, 1, 1)
_XTRENORM yr x1 x2, i(id) w(one) b(b1) regress
matrix list e(b)
display mreldif(e(b), ref_regress_b) < 1e-6
display reldif(e(ll), ref_regress_ll) < 1e-8
matrix vd = vecdiag(e(V))
display mreldif(vd, ref_regress_vd) < 1e-4
* negative starting scales reach the same fit up to their signs
matrix b1n = (0, 0, 0, -1, -1)
_XTRENORM yr x1 x2, i(id) w(one) b(b1n) regress nolog
display reldif(e(ll), ref_regress_ll) < 1e-8
_XTRENORM y1 y2 x1 x2, i(id) w(one) b(b1) intreg cvar(ct) quad(12)
display e(cmd)
matrix list e(b)
display mreldif(e(b), ref_intreg_b) < 1e-6
display reldif(e(ll), ref_intreg_ll) < 1e-8
matrix vd = vecdiag(e(V))
display mreldif(vd, ref_intreg_vd) < 1e-4
* logit and cloglog, without the starting search; ll_0() makes the model
* test a likelihood-ratio test
_XTRENORM yb x1 x2, i(id) w(one) b(b0) logit norefine ll_0(-130) nolog
display e(cmd) "  " e(chi2type) "  " %9.4f e(chi2) - 2 * (e(ll) + 130)
_XTRENORM yb x1 x2, i(id) w(one) b(b0) cloglog nolog
display e(cmd) "  " e(chi2type) "  " e(df_m)
* noconstant, an in range and panel weights
matrix b2 = (0, 0, 0)
_XTRENORM yb x1 x2 in 1/100, i(id) w(one) b(b2) probit noconstant nolog
matrix list e(b)
count if e(sample)
gen byte two = 2
_XTRENORM yb x1 x2, i(id) w(two) b(b0) probit quad(12) nolog
display reldif(e(ll), 2 * ref_probit_ll) < 1e-8
* ln sigma_u^2 is held within [-14, 14]; the iteration limit posts the
* results unconverged
matrix b3 = (0.6, 0, 0.4, 30)
_XTRENORM yb x1 x2, i(id) w(one) b(b3) probit norefine iterate(0)
matrix bb = e(b)
display bb[1,4] "  " e(converged)
* panels whose likelihood underflows are raised to the floor and counted
matrix b4 = (0, 0, -40, -14)
_XTRENORM yb x1 x2, i(id) w(one) b(b4) probit norefine iterate(0) nolog
display e(N_cd)
display reldif(e(ll), e(N_cd) * ln(1e-307 / sqrt(_pi))) < 1e-12
* failures
_XTRENORM yb x1 x2, w(one) b(b0) probit
_XTRENORM yb x1 x2, i(id) b(b0) probit
_XTRENORM yb x1 x2, i(id) w(one) probit
_XTRENORM yb x1 x2, i(id) w(one) b(b0) probit logit
_XTRENORM yb x1 x2, i(id) w(one) b(b0)
_XTRENORM y1 y2 x1 x2, i(id) w(one) b(b1) intreg
_XTRENORM yb x1 x2, i(id) w(one) b(b1) probit
_XTRENORM yb x1 x2 in 1/100, i(id) w(one) b(b0) probit noconstant
_XTRENORM yb x1 x2, i(id) w(one) b(nosuch) probit
_XTRENORM yb x1 x2 in 1/2, i(id) w(one) b(b0) probit
* string variables are refused
gen str1 s = "a"
_XTRENORM yb x1 s, i(id) w(one) b(b0) probit
_XTRENORM yb x1 x2, i(s) w(one) b(b0) probit
* a bound that the censoring type uses may not be missing
gen double y2m = cond(_n == 3, ., y2)
replace ct = 2 in 3
_XTRENORM y1 y2m x1 x2, i(id) w(one) b(b1) intreg cvar(ct)
_XTRENORM yb x1 x2, i(id) w(one) b(b0) probit quad(500)
_XTRENORM yb x1 x2, i(id) w(one) b(b0) probit bogus
_XTRENORM, probit
_XTRENORM
display e(cmd)
