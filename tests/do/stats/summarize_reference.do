* summarize against reference values computed elsewhere (fixtures/make_reference.R)
quietly do fixtures/reference.do
quietly do fixtures/mtcars.do
summarize mpg, detail
assert reldif(r(mean), $ref_mean) < 1e-13
assert reldif(r(sd), $ref_sd) < 1e-13
assert reldif(r(Var), $ref_var) < 1e-13
assert reldif(r(skewness), $ref_skew) < 1e-12
assert reldif(r(kurtosis), $ref_kurt) < 1e-12
foreach p in 1 5 10 25 50 75 90 95 99 {
    assert r(p`p') == ${ref_p`p'}
}
summarize mpg [fweight=gear], detail
assert reldif(r(mean), $ref_fw_mean) < 1e-13
assert reldif(r(sd), $ref_fw_sd) < 1e-13
assert r(p50) == $ref_fw_p50
assert r(N) == 118
