* matrix vecaccum, opaccum, glsaccum and accum against cross products
* computed elsewhere (fixtures/make_accum_reference.R)
quietly do fixtures/accum_reference_values.do
sort cyl
matrix vecaccum a = mpg wt hp
assert mreldif(a, ref_vec) < 1e-13
matrix vecaccum a = mpg wt hp [aw=carb]
assert mreldif(a, ref_vecw) < 1e-13
display r(N) " " r(sum_w)
quietly matrix accum A = wt hp
assert mreldif(A, ref_acc) < 1e-13
matrix opaccum A = wt hp, group(cyl) opvar(drat)
assert mreldif(A, ref_op) < 1e-13
matrix glsaccum A = wt hp, group(cyl) glsmat(ref_W) row(gear)
assert mreldif(A, ref_gls) < 1e-13
matrix glsaccum A = wt hp [fw=carb], group(cyl) glsmat(ref_W) row(gear)
assert mreldif(A, ref_glsw) < 1e-13
display r(N) " " r(sum_w)
matrix list A
