* kernel density sums, Kendall's tau, hierarchical clustering, k-means, GEE
* sums, latent-variable model likelihoods, eigenvalues and a Kalman filter
* likelihood against values computed elsewhere
* (fixtures/make_kernels_reference.R)
quietly do fixtures/kernels_reference_values.do

* every kernel: plain and squared sums, and analytic weights
quietly do fixtures/kde_data.do
gen double k = .
gen double k2 = .
gen double kw = .
foreach kern in gaussian epanechnikov epan2 biweight cosine parzen rectangle triangle {
    _KDE x, at(at) kde(k) width($kde_h) `kern'
    _KDE2 x, at(at) kde(k2) width($kde_h) `kern'
    _KDE x [aw=w], at(at) kde(kw) width($kde_h) `kern'
    forvalues j = 1/9 {
        assert reldif(k[`j'], ${kde_`kern'_`j'}) < 1e-13
        assert reldif(k2[`j'], ${kde2_`kern'_`j'}) < 1e-13
        assert reldif(kw[`j'], ${kdew_`kern'_`j'}) < 1e-13
    }
    assert missing(k) & missing(k2) & missing(kw) if missing(at)
}

* Kendall's tau-a, tau-b and the normal test with tie corrections
quietly do fixtures/ktau_data.do
gen long obs = _n
bysort x: gen tx = _N
bysort y: gen ty = _N
sort obs
_ktau x y tx ty
return list
scalar n0 = _N*(_N - 1)/2
scalar taua = r(score)/n0
scalar taub = r(score)/sqrt((n0 - r(xt2)/2)*(n0 - r(yt2)/2))
scalar v = (_N*(_N - 1)*(2*_N + 5) - r(xt) - r(yt))/18 + r(xt3)*r(yt3)/(9*_N*(_N - 1)*(_N - 2)) + r(xt2)*r(yt2)/(2*_N*(_N - 1))
scalar z = r(score)/sqrt(v)
assert r(score) == $ktau_score
assert reldif(taua, $ktau_taua) < 1e-14
assert reldif(taub, $ktau_taub) < 1e-14
assert reldif(z, $ktau_z) < 1e-13
assert reldif(2*normal(-abs(z)), $ktau_p) < 1e-12

* merge heights of every linkage (Ward's, centroid and median on squared
* distances), compared in increasing order
quietly do fixtures/cluster_data.do
matrix dissimilarity D = px py, L2
matrix dissimilarity D2 = px py, L2squared
gen long obs = _n
foreach m in single complete average waverage wards centroid median {
    local d = cond(inlist("`m'", "wards", "centroid", "median"), "D2", "D")
    _clustermat, dmatrix(`d') `m' idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
    if "`m'" == "single" | "`m'" == "median" {
        list id ord hgt pht, noobs
    }
    sort hgt
    forvalues i = 1/8 {
        assert reldif(hgt[`i'], ${hc_`m'_`i'}) < 1e-13
    }
    assert missing(hgt[9])
    sort obs
    drop id ord hgt pht
}

* k-means from three given centres: the assignments and the final centres
quietly do fixtures/kmeans_data.do
_cluster x y if c == 0, L2 kmeans(3) generate(g) means
forvalues i = 1/40 {
    assert g[`i'] == ${km_g`i'}
}
forvalues j = 1/3 {
    assert reldif(x[40 + `j'], ${km_cx`j'}) < 1e-14
    assert reldif(y[40 + `j'], ${km_cy`j'}) < 1e-14
}
assert missing(g) if c

* GEE for counts with a log link: iterating on the accumulated sums gives
* the Poisson regression under independence and the solution of the
* estimating equations under a fixed exchangeable correlation, whose bread,
* robust middle sum and scale follow with phi()
quietly do fixtures/gee_data.do
gen one = 1
gen double mu = .
global S_X_link log
global S_X_mvar poiss
global S_X_con 1
foreach corr in indep exchan {
    global S_X_corr `corr'
    matrix R = I(3)
    if "`corr'" == "exchan" {
        matrix R = (1, $gee_rho, $gee_rho \ $gee_rho, 1, $gee_rho \ $gee_rho, $gee_rho, 1)
    }
    matrix b = (0, 0)
    forvalues it = 1/50 {
        quietly replace mu = x*b[1, 1] + b[1, 2]
        _GEEBT x, mui(mu) N(one) by(id) wvar(one) depv(y) t(t) xx(XX) xy(XY) b1(b) R(R) n(3)
        matrix b = (invsym(XX)*XY)'
    }
    local tag = cond("`corr'" == "indep", "ind", "ex")
    assert reldif(b[1, 1], ${gee_`tag'_b1}) < 1e-12
    assert reldif(b[1, 2], ${gee_`tag'_b0}) < 1e-12
}
quietly replace mu = x*b[1, 1] + b[1, 2]
scalar phi = 0
_GEEBT x, mui(mu) N(one) by(id) wvar(one) depv(y) t(t) xx(XX) xy(XY) b1(b) R(R) n(3) phi(phi) robust
assert reldif(phi, $gee_phi) < 1e-12
assert reldif(XX[1, 1], $gee_bread11) < 1e-12
assert reldif(XX[2, 1], $gee_bread21) < 1e-12
assert reldif(XX[2, 2], $gee_bread22) < 1e-12
assert reldif(XY[1, 1], $gee_meat11) < 1e-12
assert reldif(XY[2, 1], $gee_meat21) < 1e-12
assert reldif(XY[2, 2], $gee_meat22) < 1e-12

* latent-variable model kernels: the mean of every link, the log
* likelihood of every family at the log or logit mean
quietly do fixtures/gllamm_data.do
gen double L = .
gen double mu = .
foreach l in logit probit sprobit log recip cll ll ident {
    _gllamm_fl L mu, y(yb) xb(xb) zu(zu) st(st) family(poiss) link(`l')
    forvalues i = 1/12 {
        assert reldif(mu[`i'], ${gl_`l'_`i'}) < 1e-14
    }
}
foreach f in binom poiss gauss gamma {
    local y = cond("`f'" == "gauss", "yn", "y" + substr("`f'", 1, 1))
    local l = cond("`f'" == "binom", "logit", cond("`f'" == "gauss", "ident", "log"))
    _gllamm_fl L mu, y(`y') xb(xb) zu(zu) st(st) denom(den) family(`f') link(`l')
    forvalues i = 1/12 {
        assert reldif(L[`i'], ${gl_`f'_`i'}) < 1e-13
    }
}

matrix olog = (1, 2)
matrix nresp = (3, 4)
matrix resp = (1, 0 \ 2, 1 \ 3, 2 \ 0, 5)
_gllamm_ord L, y(oy) xb(oxb k1 k2 k3 k4 k5) zu(zu) lv(olv) nlog(2) link(ologit oprobit) olog(olog) nresp(nresp) resp(resp)
forvalues i = 1/12 {
    assert reldif(L[`i'], ${gl_ord_`i'}) < 1e-13
}

* eigenvalues of a symmetric and a non-symmetric matrix
foreach a in S4 N4 {
    matrix eigenvalues re im = `a'
    matrix list re
    matrix list im
    forvalues i = 1/4 {
        assert reldif(re[1, `i'], ${`a'_re`i'}) < 1e-12
        assert reldif(im[1, `i'], ${`a'_im`i'}) < 1e-12
    }
}

* an AR(1) signal with noise and a level, observed with gaps: the sum of
* the filter's contributions is the exact log likelihood
quietly do fixtures/ar1_data.do
sort t
char _dta[_TStvar] t
gen double yhat = .
gen double mse = .
gen double llf = .
matrix F = ($kf_phi)
matrix Q = ($kf_sigma2)
matrix A = ($kf_mu)
matrix colnames A = _cons
matrix H = (1)
matrix R = ($kf_r)
matrix M = (0)
matrix Xi = (0)
matrix P = ($kf_p1)
_kalman1 yhat mse llf : y F M Q A H Xi M R P, p0
quietly summarize llf
assert reldif(r(sum), $kf_ll) < 1e-12
* one prediction step from the stationary state changes nothing
matrix Xi = (0)
matrix P = ($kf_p1)
_kalman1 yhat mse llf : y F M Q A H Xi M R P
quietly summarize llf
assert reldif(r(sum), $kf_ll) < 1e-12
