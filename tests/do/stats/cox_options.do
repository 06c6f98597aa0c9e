* cox options beyond the basic fit, checked against values computed
* elsewhere (fixtures/make_cox_options_reference.R)
quietly do fixtures/cox_options_values.do
quietly do fixtures/cox_reference_values.do
program check_fit
    args tag k
    assert reldif(e(ll), ${`tag'_ll}) < 1e-9
    assert reldif(e(ll_0), ${`tag'_ll0}) < 1e-9
    forvalues j = 1/`k' {
        assert reldif(el(e(b), 1, `j'), ${`tag'_b`j'}) < 1e-7
        assert reldif(sqrt(el(e(V), `j', `j')), ${`tag'_se`j'}) < 1e-7
    }
end

quietly do fixtures/coxsim.do
* time-varying covariates: x1 times time, then x1 and x2 times ln(time)
cox t x1 x2, dead(d) tvc(x1) nolog
check_fit tvc_br 3
display "`e(texp)'" " " e(df_m)
cox t x1 x2, dead(d) tvc(x1) nolog efron
check_fit tvc_ef 3
cox t x1, dead(d) tvc(x1 x2) texp(ln(t)) nolog hr
check_fit tln_br 3
assert reldif(_b[tvc:x2], $tln_br_b3) < 1e-7 & reldif(_se[main:x1], $tln_br_se1) < 1e-7
quietly cox t x1, dead(d) tvc(x1 x2) texp(ln(t)) nolog efron
check_fit tln_ef 3
* older equation names
version 10: quietly cox t x1, dead(d) tvc(x2) nolog
matrix list e(b)
* the scores of every coefficient sum to zero at the estimates, the
* martingale residuals too
quietly cox t x1, dead(d) tvc(x2) nolog mgale(mg) esr(s*) efron
foreach v in mg s1 s2 {
    summarize `v', meanonly
    assert abs(r(sum)) < 1e-8
}
drop mg s1 s2

* gamma frailty of fixed variance: group coefficients with a penalty
generate grp2 = mod(cid, 7) + 1
cox t x1 x2, dead(d) theta(0.5) gampen(grp2) nolog
program check_frailty
    args tag
    assert reldif(e(ll), ${`tag'_ll}) < 1e-8
    forvalues j = 1/9 {
        assert reldif(el(e(b), 1, `j'), ${`tag'_b`j'}) < 1e-6
        assert reldif(sqrt(el(e(V), `j', `j')), ${`tag'_se`j'}) < 1e-6
    }
end
check_frailty fr_br
quietly cox t x1 x2, dead(d) theta(0.5) gampen(grp2) nolog efron
check_frailty fr_ef
assert reldif(_b[__w_7], $fr_ef_b9) < 1e-6
replace grp2 = 0 in 3
capture noisily cox t x1, dead(d) theta(1) gampen(grp2)
assert _rc == 459
capture noisily cox t x1, dead(d) theta(0) gampen(grp2)
assert _rc == 198
capture noisily cox t x1, dead(d) gampen(grp2)
assert _rc == 198
drop grp2

* evaluation at starting values only: minus the log likelihood, its
* gradient and Hessian; nothing is left in e()
matrix st = (0.1, -0.2)
cox t x1 x2, dead(d) matfrom(st) lnf(f) gradient(g) hessian(H)
assert reldif(f, -$start_ll) < 1e-10
matrix Vi = syminv(H)
assert reldif(sqrt(Vi[1,1]), $start_se1) < 1e-9 & reldif(sqrt(Vi[2,2]), $start_se2) < 1e-9
assert colsof(g) == 2 & "`e(cmd)'" == ""
* residuals asked for alongside are those at the starting values
quietly cox t x1 x2, dead(d) lnf(f0) mgale(m0)
summarize m0, meanonly
assert abs(r(sum)) < 1e-9 & r(N) == 150
drop m0
* matfrom() starts the iterations; a matrix of another width is ignored
quietly cox t x1 x2, dead(d) matfrom(st)
assert reldif(e(ll), $sim_br_ll) < 1e-9
matrix st3 = (5, 5, 5)
quietly cox t x1 x2, dead(d) matfrom(st3) lnf(f3)
assert reldif(f3, -$sim_br_ll0) < 1e-10
capture noisily cox t x1 x2, dead(d) matfrom(nosuch)
assert _rc == 111

* subjects with several records: entry times implied by id()
quietly do fixtures/coxids.do
cox t x1 x2, dead(d) id(id) nolog
check_fit id_br 2
quietly cox t x1 x2, dead(d) tvid(id) efron nolog
check_fit id_ef 2
assert "`e(tvid)'" == "id" & "`e(t0)'" == ""
cox t x1 x2, dead(d) id(id) efron cluster(id) noadjust nolog
check_fit idclu 2
* an offset enters the linear predictor with coefficient 1
quietly cox t x1, dead(d) id(id) offset(off) nolog
check_fit off_br 1
quietly cox t x1, dead(d) id(id) offset(off) efron nolog
check_fit off_ef 1
assert "`e(offset)'" == "off"
* two records of one subject ending at the same time
expand 2 in 1
capture noisily cox t x1, dead(d) id(id) nolog
assert _rc == 498
drop in l

* the maximisation options
quietly cox t x1, dead(d) id(id) tolerance(1e-2) ltolerance(1e-2) nonrtolerance crittype(log partial likelihood)
assert "`e(crittype)'" == "log partial likelihood"
local loose = e(ic)
quietly cox t x1, dead(d) id(id)
assert e(ic) > `loose'
version 6: quietly cox t x1, dead(d) id(id) basehazard(bh) nolog
assert !missing(bh) if d

* refusals
capture noisily cox t x1, dead(d) texp(ln(t))
assert _rc == 198
capture noisily cox t x1, dead(d) tvc(x2) exactp
assert _rc == 101
capture noisily cox t x1, dead(d) tvc(x2) texp(ln(t - 1))
assert _rc == 459
capture noisily cox t x1, dead(d) t0(x2) id(id)
assert _rc == 198
capture noisily cox t x1, dead(d) basehazard(bh2)
assert _rc == 198
capture noisily cox t x1, dead(d) tolerance(0.5)
assert _rc == 198
capture noisily cox t x1, dead(d) theta(1) gampen(id) robust
assert _rc == 198
