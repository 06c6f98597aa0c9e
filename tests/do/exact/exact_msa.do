* _exact_msa against brute-force enumerations (fixtures/make_exact_reference.py):
* every attainable vector of sufficient statistics with its frequency
program define checkdist
    gettoken case vars : 0
    assert _N == ${`case'_n}
    sort `vars'
    forvalues i = 1/${`case'_n} {
        tokenize ${`case'_`i'}
        assert reldif(f[`i'], `1') < 1e-12
        local c 1
        foreach v of local vars {
            local ++c
            assert reldif(`v'[`i'], ``c'') < 1e-12
        }
    }
end
* logistic, conditioned on the constant and on x1
quietly do fixtures/exact_a.do
_exact_msa y x1 x2, f(f) condcons condvars(x1)
return list
matrix list r(yx)
checkdist a x1 x2
* frequency weights and three groups
quietly do fixtures/exact_b.do
_exact_msa y x [fweight=w], f(f) group(g) nolog
return list
matrix list r(gsy)
matrix list r(gn)
checkdist b x
* no constraint on the constant
quietly do fixtures/exact_c.do
_exact_msa y x, f(f) nolog
assert r(n) == 4
checkdist c x
* Poisson with exposure, conditioned on the constant
quietly do fixtures/exact_d.do
_exact_msa y x, f(f) condcons poisson exposure(e) nolog
checkdist d x
list in 1/3
* Poisson without exposure in two groups
quietly do fixtures/exact_h.do
_exact_msa y x, f(f) group(g) poisson nolog
checkdist h x
* a non-integer covariate conditioned on, with the constant
quietly do fixtures/exact_e.do
_exact_msa y x1 x2, f(f) condcons condvars(x1) nolog
checkdist e x1 x2
* a binary and a non-binary covariate conditioned on, in two groups
quietly do fixtures/exact_f.do
_exact_msa y x1 x2 x3, f(f) group(g) condvars(x1 x2) nolog
checkdist f x1 x2 x3
* two binary covariates conditioned on, nothing on the constant
quietly do fixtures/exact_g.do
_exact_msa y x1 x2 x3, f(f) condvars(x1 x2) nolog
checkdist g x1 x2 x3
