* _GEERC, _GEEUC and _GEEBT: the working correlation of each structure, its
* estimate from residuals panel by panel, and the sums of one iteration.
matrix R = J(4, 4, 9)
_GEERC, c(indep) a(none) r(R) n(3)
matrix list R
scalar rho = 0.3
_GEERC, c(exchan) a(rho) r(R) n(4)
matrix list R
scalar drop rho
_GEERC, c(exchan) a(rho) r(R) n(3)
matrix list R
matrix A = (1, 0.5, 0.25, 0.125)
_GEERC, c(statm) a(A) r(R) n(4) b(2)
matrix list R
_GEERC, c(statm) a(A) r(R) n(4) b(1)
matrix list R
_GEERC, c(arm) a(A) r(R) n(4)
matrix list R
matrix U = (1, 1.7, -3, .2 \ 0, 1, ., .4 \ 0, 0, 1, .5 \ 0, 0, 0, 1)
_GEERC, c(unstr) a(U) r(R) n(4)
matrix list R
_GEERC, c(nonst) a(U) r(R) n(4) b(2)
matrix list R
matrix R = J(2, 2, 7)
_GEERC, c(fixed) a(U) r(R) n(2)
matrix list R
* failures: a missing option, a missing matrix, matrices too small
_GEERC, c(indep) a(U) n(2)
_GEERC, c(indep) a(U) r(nosuch) n(2)
_GEERC, c(indep) a(U) r(R) n(3)
_GEERC, c(unstr) a(A) r(R) n(2)
_GEERC, c(arm) a(A) r(R) n(2) bogus

* estimates: panels of sizes 1 and 3 (and 2 with a weight)
clear
input id t r w
1 1 2 1
2 1 1 2
2 2 -1 2
2 3 3 2
3 1 0.5 1
3 2 -2 1
end
_GEEUC r w, ty(exchan) a(ex) l(t) by(id) b(0) n(3)
display ex
_GEEUC r w, ty(exchan) a(ex) l(t) by(id) b(0) n(3) fixsing
display ex
_GEEUC r w, ty(statm) a(st) l(t) by(id) b(2) n(3)
matrix list st
_GEEUC r w, ty(arm) a(st) l(t) by(id) b(1) n(3) fixsing
matrix list st
_GEEUC r w, ty(unstr) a(un) t(t) l(t) by(id) b(0) n(3)
matrix list un
_GEEUC r w, ty(indep) a(nothing) l(t) by(id) b(0) n(3)
matrix list nothing
* failures
_GEEUC r w, ty(unstr) a(un2) l(t) by(id) b(0) n(3)
replace t = 4 in 6
_GEEUC r w, ty(unstr) a(un2) t(t) l(t) by(id) b(0) n(3)
matrix list un2
_GEEUC r w, ty(statm) a(st) l(t) by(id) b(-1) n(3)
_GEEUC r w, ty(statm) a(st) l(t) by(id) b(1)
_GEEUC r, ty(statm) a(st) l(t) by(id) b(1) n(3)
_GEEUC r w t, ty(statm) a(st) l(t) by(id) b(1) n(3)
_GEEUC r w, ty(statm) a(st) l(t) b(1) n(3)
_GEEUC r w, a(st) l(t) by(id) b(1) n(3)
* a panel of weight 0 adds nothing
replace w = 0 if id == 3
_GEEUC r w, ty(exchan) a(ex) l(t) by(id) b(0) n(3)
display ex

* _GEEBT, Gaussian identity under independence with panels of size 1: xx
* is the weighted cross-product of (x, 1), xy of (x, 1) with y; mu keeps eta
clear
input id x y w
1 1 2 1
2 2 3 2
3 4 3 1
end
gen double mu = 0.5*x
gen one = 1
global S_X_link identity
global S_X_mvar gauss
global S_X_corr indep
global S_X_con 1
matrix b = (0.5, 0)
matrix R = (1)
_GEEBT x, mui(mu) N(one) by(id) wvar(w) depv(y) xx(XX) xy(XY) b1(b) R(R) n(1)
matrix list XX
matrix list XY
list mu
* phi(): the scale and, with score(), the scores
gen double sc = .
scalar phis = 0
_GEEBT x, mui(mu) N(one) by(id) wvar(w) depv(y) xx(XX) xy(XY) b1(b) R(R) n(1) phi(phis) score(sc)
display phis
matrix list XY
list sc
* failures
global S_X_link log
replace mu = 800 in 2
_GEEBT x, mui(mu) N(one) by(id) wvar(w) depv(y) xx(XX) xy(XY) b1(b) R(R) n(1)
replace id = 1
_GEEBT x, mui(mu) N(one) by(id) wvar(w) depv(y) xx(XX) xy(XY) b1(b) R(R) n(1)
global S_X_con 0
_GEEBT, mui(mu) N(one) by(id) wvar(w) depv(y) xx(XX) xy(XY) b1(b) R(R) n(1)
global S_X_con
global S_X_mvar normal
_GEEBT x, mui(mu) N(one) by(id) wvar(w) depv(y) xx(XX) xy(XY) b1(b) R(R) n(1)
global S_X_mvar gauss
_GEEBT x, mui(mu) N(one) by(id) wvar(w) depv(y) xx(XX) xy(XY) b1(R) R(R) n(1)
_GEEBT x, mui(mu) N(one) by(id) wvar(w) depv(y) xx(XX) xy(XY) b1(b) R(R) n(2)
_GEEBT x, mui(mu) N(one) by(id) wvar(w) depv(y) xx(XX) xy(XY) b1(b) R(R) n(1) phi(nosuch)
_GEEBT x, mui(mu) N(one) by(id) depv(y) xx(XX) xy(XY) b1(b) R(R) n(1)
_GEEBT x, mui(mu) N(one) by(id) wvar(w) depv(y) xx(XX) xy(XY) b1(b) R(R)
