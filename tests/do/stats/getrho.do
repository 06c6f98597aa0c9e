* _GetRho: the correlation search on a small panel (the probit values at
* 0.5 and 0.6 and the logit values at 0.7 and 0.8 agree with R's 12-point
* statmod rule), the stored scalar and coefficient row, and the failures.
clear
input id x y
1 0.4 1
1 -0.3 0
1 0.9 1
1 0.1 1
2 0.2 0
2 -0.8 0
2 0.5 0
3 1.1 1
3 0.6 1
3 -0.2 1
4 -0.5 0
4 0.3 1
end
gen byte one = 1
matrix b = (0.8, -0.1, 0)
matrix colnames b = x _cons lnsig2u
_GetRho y x, w(one) b(b) rho(r) ivar(id) probit
display scalar(r)
matrix list b
* logit and Poisson label their lines tau; a grid that keeps rising stops
* at 0.7 (nine lines): ln(.7/.3)
matrix b = (0.8, -0.1, 0)
_GetRho y x, w(one) b(b) rho(r) ivar(id) logit
display scalar(r) - ln(.7/.3)
matrix list b
replace y = 6 * (id == 1) + 0 * (id == 2) + 5 * (id == 3) + 0 * (id == 4)
matrix b = (0, 0.5, 0)
_GetRho y x, w(one) b(b) rho(r) ivar(id) poisson nolog
display scalar(r)
* given nodes and weights are used when both come
gen double a = .
gen double w = .
_GetQuad, avar(a) wvar(w) quad(4)
matrix b = (0, 0.5, 0)
_GetRho y x, w(one) b(b) rho(r) ivar(id) poisson avar(a) wvar(w) quad(4)
* failures
_GetRho , w(one) b(b) rho(r) ivar(id) probit
_GetRho y x, b(b) rho(r) ivar(id) probit
_GetRho y x, w(one) rho(r) ivar(id) probit
_GetRho y x, w(one) b(nosuch) rho(r) ivar(id) probit
matrix B2 = (1, 2 \ 3, 4)
_GetRho y x, w(one) b(B2) rho(r) ivar(id) probit
_GetRho y x, w(one) b(b) ivar(id) probit
_GetRho y x, w(one) b(b) rho(r) probit
_GetRho y x, w(one) b(b) rho(r) ivar(id) probit logit
_GetRho y x, w(one) b(b) rho(r) ivar(id)
_GetRho y x, w(one) b(b) rho(r) ivar(id) intreg
_GetRho y x, w(one) b(b) rho(r) ivar(id) probit quad(50)
_GetRho y x, w(one) b(b) rho(r) ivar(id) probit tolerance(2)
matrix b1 = (1)
_GetRho y x, w(one) b(b1) rho(r) ivar(id) probit
gen double big = 800
_GetRho y x, w(one) b(b) rho(r) ivar(id) probit logF(big)
