* two-way association measures and oneway against reference values
* computed elsewhere (fixtures/make_reference.R)
quietly do fixtures/reference.do
quietly do fixtures/mtcars.do
tabulate cyl gear, chi2 lrchi2 V gamma taub exact
assert reldif(r(chi2), $ref_chi2) < 1e-12
assert reldif(r(p), $ref_chi2_p) < 1e-10
assert reldif(r(chi2_lr), $ref_lr) < 1e-12
assert reldif(r(p_lr), $ref_lr_p) < 1e-10
assert reldif(r(CramersV), $ref_V) < 1e-12
assert reldif(r(gamma), $ref_gamma) < 1e-12
assert reldif(r(ase_gam), $ref_ase_gam) < 1e-12
assert reldif(r(taub), $ref_taub) < 1e-12
assert reldif(r(ase_taub), $ref_ase_taub) < 1e-12
assert reldif(r(p_exact), $ref_exact) < 1e-9
tabulate am vs, exact
assert reldif(r(p_exact), $ref_exact22) < 1e-9
assert reldif(r(p1_exact), $ref_exact22_1) < 1e-9
quietly do fixtures/toothgrowth.do
oneway len dose
assert reldif(r(F), $ref_F) < 1e-10
assert reldif(r(chi2bart), $ref_bart) < 1e-10
assert r(df_m) == 2 & r(df_r) == 57 & r(N) == 60
