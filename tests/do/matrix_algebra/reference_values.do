* Determinants, inverses, Cholesky factors, singular values, eigenvalues
* and dissimilarities against values computed by R (make_linalg_ref.R
* wrote linalg_ref.txt).
quietly do linalg_ref.txt

* In expressions and through the matrix command.
foreach A in A1 A2 A4 {
    assert reldif(det(`A'), ref_det_`A') < 1e-12
    assert reldif(trace(`A'), ref_tr_`A') < 1e-15
    matrix d = det(`A')
    assert reldif(el(d, 1, 1), ref_det_`A') < 1e-12
    matrix T = inv(`A')
    assert mreldif(T, ref_inv_`A') < 1e-12
    assert rowsof(T) == rowsof(`A') & colsof(T) == colsof(`A')
}
foreach A in A1 A4 {
    assert issymmetric(`A')
    matrix T = invsym(`A')
    assert mreldif(T, ref_inv_`A') < 1e-11
    matrix L = cholesky(`A')
    assert mreldif(L, ref_chol_`A') < 1e-12
    matrix B = L*L'
    assert mreldif(B, `A') < 1e-13
}
assert !issymmetric(A2)
assert A2[2,4] == -2 & el(A2, 4, 1) == -1

matrix svd U w V = A3
assert mreldif(w, ref_sv_A3) < 1e-13
matrix B = U*diag(w)*V'
assert mreldif(B, A3) < 1e-13
matrix B = U'*U
matrix Id = I(3)
assert mreldif(B, Id) < 1e-13

matrix eigenvalues re im = A2
assert mreldif(re, ref_evre_A2) < 1e-12
assert mreldif(im, ref_evim_A2) < 1e-12
matrix eigenvalues re im = A1
assert mreldif(re, ref_ev_A1) < 1e-12

* Dissimilarities between the observations, and correlations between the
* variables.
foreach m in L2 L1 Linf Canberra L3 corr Gower {
    local opt = cond("`m'" == "L3", "L(3)", "`m'")
    local vars = cond("`m'" == "Gower", "x1 x2 b1", "x1 x2 x3")
    matrix dissimilarity D = `vars', `opt'
    assert mreldif(D, ref_`m') < 1e-13
}
matrix dissimilarity D = b1 b2 b3, Jaccard
assert mreldif(D, ref_Jaccard) < 1e-13
matrix dissimilarity D = x1 x2 x3, variables correlation
assert mreldif(D, ref_varcorr) < 1e-13
