* cox coefficients, standard errors, log likelihoods, residuals and the
* baseline cumulative hazard against values computed elsewhere
* (fixtures/make_cox_reference.R)
quietly do fixtures/cox_reference_values.do
program check_fit
    args tag
    assert reldif(e(ll), ${`tag'_ll}) < 1e-9
    assert reldif(e(ll_0), ${`tag'_ll0}) < 1e-10
    forvalues j = 1/2 {
        assert reldif(el(e(b), 1, `j'), ${`tag'_b`j'}) < 1e-7
        assert reldif(sqrt(el(e(V), `j', `j')), ${`tag'_se`j'}) < 1e-7
    }
end
quietly do fixtures/ovarian.do
cox futime age ecog, dead(fustat) nolog
check_fit ov_br
* the baseline survivor at covariates zero (Kalbfleisch-Prentice)
quietly cox futime age ecog, dead(fustat) nolog basesurv(S)
assert reldif(S, S_kp) < 1e-9
cox futime age ecog, dead(fustat) nolog efron
check_fit ov_ef
cox futime age ecog, dead(fustat) nolog exactp
check_fit ov_ex

quietly do fixtures/coxsim.do
cox t x1 x2, dead(d) nolog efron
check_fit sim_ef
cox t x1 x2, dead(d) nolog
check_fit sim_br
cox t x1 x2, dead(d) nolog exactp
check_fit sim_ex
cox t x1 x2, dead(d) nolog strata(grp)
check_fit sst_br
cox t x1 x2, dead(d) nolog strata(grp) efron
check_fit sst_ef
cox t x1 x2, dead(d) nolog strata(grp) exactp
check_fit sst_ex

* robust and clustered variances (the reference has no finite-sample factor)
cox t x1 x2, dead(d) robust noadjust nolog
assert reldif(_se[x1], $rob_se1) < 1e-7 & reldif(_se[x2], $rob_se2) < 1e-7
cox t x1 x2, dead(d) efron cluster(cid) noadjust nolog
assert reldif(_se[x1], $clu_se1) < 1e-7 & reldif(_se[x2], $clu_se2) < 1e-7
assert reldif(e(chi2), $clu_wald) < 1e-8
assert e(N_clust) == 50 & "`e(vce)'" == "cluster"

* residuals and baseline cumulative hazard, both ways of handling ties
foreach m in br ef {
    local opt = cond("`m'" == "ef", "efron", "breslow")
    quietly cox t x1 x2, dead(d) nolog `opt' mgale(mg) esr(es1 es2) schoenfeld(sc1 sc2) basechazard(H)
    assert reldif(mg, mg_`m') < 1e-8
    assert reldif(es1, es1_`m') < 1e-7 & reldif(es2, es2_`m') < 1e-7
    assert reldif(sc1, sc1_`m') < 1e-8 & reldif(sc2, sc2_`m') < 1e-8
    assert reldif(H, H_`m') < 1e-8
    summarize mg, meanonly
    assert abs(r(sum)) < 1e-9
    drop mg es1 es2 sc1 sc2 H
}
