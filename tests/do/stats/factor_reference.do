* factor against values computed elsewhere (fixtures/make_factor_reference.R):
* maximum-likelihood uniquenesses, loadings and discrepancy against a
* reference fit, principal-factor, principal-component-factor and iterated
* principal-factor solutions against direct eigen arithmetic. Loadings are
* compared up to the sign of each column.
quietly do fixtures/factor_reference_values.do
local v mpg disp hp drat wt qsec

quietly factor `v', factors(2)
matrix L = get(Ld)
matrix P = get(Psi)
forvalues i = 1/6 {
    assert reldif(r(lambda`i'), ${pf_ev`i'}) < 1e-12
    assert reldif(P[1,`i'], ${pf_psi`i'}) < 1e-12
    forvalues j = 1/2 {
        assert reldif(abs(L[`i',`j']), ${pf_L`i'`j'}) < 1e-12
    }
}

quietly factor `v', pcf factors(6)
assert r(k_f) == $pcf_k
matrix L = get(Ld)
matrix P = get(Psi)
forvalues i = 1/6 {
    assert reldif(P[1,`i'], ${pcf_psi`i'}) < 1e-12
    forvalues j = 1/$pcf_k {
        assert reldif(abs(L[`i',`j']), ${pcf_L`i'`j'}) < 1e-12
    }
}

quietly factor `v', ipf factors(2)
matrix P = get(Psi)
forvalues i = 1/6 {
    assert reldif(P[1,`i'], ${ipf_psi`i'}) < 1e-6
}
* citerate(3) makes four passes
quietly factor `v', ipf factors(2) citerate(3)
matrix P = get(Psi)
forvalues i = 1/6 {
    assert reldif(P[1,`i'], ${ipf4_psi`i'}) < 1e-12
}

quietly factor `v', ml factors(2) nolog
matrix L = get(Ld)
matrix P = get(Psi)
forvalues i = 1/6 {
    assert abs(P[1,`i'] - ${ml_psi`i'}) < 1e-5
    forvalues j = 1/2 {
        assert abs(abs(L[`i',`j']) - ${ml_L`i'`j'}) < 1e-4
    }
}
* the maximum is minus N/2 times the discrepancy, ll_0 is N/2 ln det R
assert reldif(r(ll), -32 / 2 * $ml_objective) < 1e-8
assert reldif(r(ll_0), 32 / 2 * ln($ml_det)) < 1e-12
assert reldif(r(chi2_1), $ml_objective * (32 - 17 / 6 - 4 / 3)) < 1e-8
assert r(df_0) == 12 & r(df_1) == 4
* factor scores (float variables), compared up to the sign of each factor
quietly factor `v', factors(2)
quietly predict s1 s2
quietly score b1 b2, bartlett
quietly factor `v', pc factors(2)
quietly score c1 c2
forvalues j = 1/2 {
    assert reldif(abs(s`j'), abs(r_reg`j')) < 1e-6
    assert reldif(abs(b`j'), abs(r_bart`j')) < 1e-6
    assert reldif(abs(c`j'), abs(r_pc`j')) < 1e-6
}
display "factor reference checks done"
