* correlate against correlation and covariance matrices computed elsewhere
* (fixtures/make_cox_reference.R); r(C) is checked through r(rho), r(cov_12)
* and r(Var_1) of each pair
quietly do fixtures/correlate_reference_values.do
quietly do fixtures/mtcars4.do
correlate mpg wt hp qsec
local v mpg wt hp qsec
forvalues i = 1/4 {
    forvalues j = 1/4 {
        if `i' == `j' continue
        local a : word `i' of `v'
        local b : word `j' of `v'
        quietly correlate `a' `b'
        assert reldif(r(rho), ${cor_`i'`j'}) < 1e-13
        quietly correlate `a' `b', covariance
        assert reldif(r(cov_12), ${cov_`i'`j'}) < 1e-13
        assert reldif(r(Var_1), ${cov_`i'`i'}) < 1e-13
        quietly correlate `a' `b' [aweight=carb]
        assert reldif(r(rho), ${wcor_`i'`j'}) < 1e-13
        quietly correlate `a' `b' [fweight=carb], covariance
        assert reldif(r(cov_12), ${fwcov_`i'`j'}) < 1e-13
        assert r(N) == 90
    }
}
