* _KDE, _KDE2, _ktau, _clustermat and _kalman1: edge cases and failures.

* Each kernel at chosen distances: one observation at 0, width 1, so the
* estimate at a is K(-a); the support's edges are outside.
clear
set obs 7
gen double x = 0 in 1
gen double at = 0 in 1
replace at = 0.25 in 2
replace at = 0.5 in 3
replace at = 1 in 4
replace at = -0.999999999996 in 5
replace at = 2.2360679 in 6
foreach k in epanechnikov epan2 biweight cosine gaussian parzen rectangle triangle {
    gen double `k' = .
    _KDE x, at(at) kde(`k') width(1) `k'
}
format epanechnikov-triangle %9.6f
list at epanechnikov-triangle, noobs

* width(0) gives 0, iweights are not divided by their total, every
* observation gets an estimate though only the in range is the sample
clear
input double(x w at)
1 2 1
2 2 2
4 2 .
end
gen double k = .
_KDE x [iw=w] in 1/2, at(at) kde(k) width(1) rectangle
list
_KDE x [fw=w], at(at) kde(k) width(0)
list k
_KDE x, at(at) kde(k) width(1) gaussian
list k
* failures
_KDE x, at(at) kde(k) width(1) gaussian triangle
_KDE x, kde(k) width(1)
_KDE x, at(at) width(1)
_KDE x, at(at) kde(k)
_KDE x, at(at) kde(k) width(-1)
_KDE x if x > 10, at(at) kde(k) width(1)
_KDE x w, at(at) kde(k) width(1)
_KDE, at(at) kde(k) width(1)
gen s = "a"
_KDE s, at(at) kde(k) width(1)
_KDE x, at(s) kde(k) width(1)
_KDE x, at(at) kde(k) width(1) bogus

* _ktau: concordant, discordant, tied, tied within rounding, N()
clear
input double(x y)
1 1
2 2
end
gen tx = 1
gen ty = 1
_ktau x y tx ty
display r(score)
replace y = 3 - y
_ktau x y tx ty
display r(score)
replace x = 1
_ktau x y tx ty
display r(score)
replace x = 1 + 2^-50 in 2
_ktau x y tx ty
display r(score)
replace x = 1 + 2^-40 in 2
_ktau x y tx ty
display r(score)
replace tx = 2
_ktau x y tx ty
return list
_ktau x y tx ty in 2, N(1)
display "score still " r(score)
_ktau x y tx
_ktau x y tx ty if x > 0

* _clustermat: points on a line at 0, 1, 3, 7 with single linkage
clear
input double p
0
1
3
7
end
matrix dissimilarity D = p, L2
_clustermat, dmatrix(D) single idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
describe id ord pht hgt
drop id ord hgt pht
* equal least dissimilarities: the lower first object wins, then the lower
* second
matrix E = (0,1,1,1\1,0,1,1\1,1,0,1\1,1,1,0)
_clustermat, dmatrix(E) complete idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
drop id ord hgt pht
* if and in select the objects; the others stay missing
matrix E3 = (0,2,9\2,0,5\9,5,0)
_clustermat if p < 7, dmatrix(E3) average idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
drop id ord hgt pht
* failures
_clustermat, dmatrix(D) average ordvar(ord) hgtvar(hgt) phtvar(pht)
_clustermat, dmatrix(D) average idvar(id) ordvar(ord) hgtvar(hgt)
_clustermat, dmatrix(D) idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_clustermat, single idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_clustermat, dmatrix(nosuch) single idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
capture drop id ord hgt pht
matrix W = (0,1,2,3\1,0,1,2)
_clustermat, dmatrix(W) single idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
capture drop id ord hgt pht
matrix M = (0,.,1,1\.,0,1,1\1,1,0,1\1,1,1,0)
_clustermat, dmatrix(M) single idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
capture drop id ord hgt pht
_clustermat, dmatrix(D) single idvar(p) ordvar(ord) hgtvar(hgt) phtvar(pht)
_clustermat p, dmatrix(D) single idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)

* _cluster kmeans: two equal seeds (the second cluster starts empty and
* takes the farthest member), medians with a binary measure, failures
clear
input x y c
0 0 0
0 1 0
1 0 0
5 5 0
6 5 0
1 1 1
1 1 1
end
_cluster x y if !c, L1 kmeans(2) generate(g) means
list
drop g
replace x = 1 in 6
replace y = 0 in 6
replace x = 0 in 7
replace y = 1 in 7
_cluster x y if !c, matching kmeans(2) generate(g) medians iterate(1)
list
drop g
replace x = 3 in 1/5
replace y = 3 in 1/5
_cluster x y if !c, L2 kmeans(2) generate(g) means
capture drop g
_cluster x y if !c, L2 kmeans(2) generate(g) means iterate(0)
_cluster x y if !c, L2 kmeans(2) generate(g) means medians
_cluster x y if !c, L2 kmeans(2) means
_cluster x y if _n < 7, L2 kmeans(2) generate(g) means
_cluster x y in 1/5, L2 kmeans(2) generate(g) means
_cluster x y if !c in 1, L2 kmeans(2) generate(g) means
replace x = . in 7
_cluster x y if !c, L2 kmeans(2) generate(g) means
capture drop g
_cluster x y if !c, L2 single idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
_cluster x y if !c, L2
_cluster x y if !c, complete idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)

* _kalman1: AR(1) observed at times 1, 2, 3 (y missing), 4 and 7
clear
input t y x
1 -.5 0
2 0 0
3 . 0
4 1 .
7 1.5 1
end
sort t
char _dta[_TStvar] t
gen yhat = .
gen mse = .
gen llf = .
matrix F = (0.6)
matrix Q = (1)
matrix A = (0)
matrix colnames A = _cons
matrix H = (1)
matrix R = (0)
matrix M = (0)
matrix Xi = (0)
matrix P = (1.5625)
_kalman1 yhat mse llf : y F M Q A H Xi M R P, p0
list
matrix list Xi
matrix list P
* without p0 one prediction comes first; primeiter() adds more
matrix Xi = (1)
matrix P = (0)
_kalman1 yhat mse llf : y F M Q A H Xi M R P in 1
list in 1
matrix Xi = (1)
matrix P = (0)
_kalman1 yhat mse llf : y F M Q A H Xi M R P in 1, primeiter(2)
list in 1
* stateonly: forecasts without updates
matrix Xi = (0)
matrix P = (1.5625)
_kalman1 yhat mse llf : y F M Q A H Xi M R P, p0 stateonly
list
* an exogenous variable: a missing value skips the update
matrix A = (2, 0)
matrix colnames A = x _cons
matrix Xi = (0)
matrix P = (1.5625)
_kalman1 yhat mse llf : y F M Q A H Xi M R P, p0
list
* failures leave Xi and P alone
matrix Xi = (0)
matrix P = (1.5625)
matrix H2 = (1\1)
_kalman1 yhat mse llf : y F M Q A H2 Xi M R P
matrix H3 = (1,1)
_kalman1 yhat mse llf : y F M Q A H3 Xi M R P
matrix A2 = (1\2)
_kalman1 yhat mse llf : y F M Q A2 H Xi M R P
_kalman1 yhat mse llf y F M Q A H Xi M R P
_kalman1 yhat mse llf : y F M Q A H Xi M R
_kalman1 yhat mse nosuch : y F M Q A H Xi M R P
_kalman1 yhat mse llf : y F M Q A H Xi M R nosuch
_kalman1 yhat mse llf : y F M Q A H Xi M R P, bogus
matrix list Xi
matrix list P
char _dta[_TStvar]
_kalman1 yhat mse llf : y F M Q A H Xi M R P
