* _fevdstd: two forecast steps of the variance decomposition and its
* delta-method variances against numpy (fixtures/make_fevd_reference.py),
* the temporaries it drops, and its failures.
quietly do fixtures/fevd_reference_values.do
matrix mse = J(2, 1, 0)
matrix z31 = J(1, 5, 0)
matrix z32 = J(1, 5, 0)
matrix z61 = J(1, 3, 0)
matrix z62 = J(1, 3, 0)
matrix oms = J(2, 2, 0)
matrix omb = J(2, 2, 0)
matrix ome = J(2, 2, 0)
local ins et(et) phi(phi) sigu(Sig) mse(mse) z3(z3) gname(G) dname(D) z6(z6) theta(th) omegas(oms) omegab(omb) pname(P) hname(H) v2(V2) sigsig(SS) omegaerr(ome) eqs(2) k2p(5) ksum(3)
local tmp zp2a(t1) ftempa(t2) zp2(t3) ftempb(t4) ftempc(t5) ftempd(t6) worka(t7) z1name(t8) z4name(t9) zp0name(t10) ftempe(t11) ftempf(t12) ftempg(t13) littled(t14) dbar(t15) workb(t16) workc(t17)
_fevdstd, `ins' `tmp' im1(0)
display mreldif(mse, ref_mse1) < 1e-13
display mreldif(omb, ref_omegab1) < 1e-13
display mreldif(ome, ref_omegaerr1) < 1e-12
_fevdstd, `ins' `tmp' im1(1)
matrix list omb
matrix list ome
display mreldif(mse, ref_mse2) < 1e-13
display mreldif(omb, ref_omegab2) < 1e-13
display mreldif(ome, ref_omegaerr2) < 1e-12
* no temporary is left behind
capture matrix list t1
display _rc
* failures: an option missing, a stem step that does not exist, a wrong
* shape, an MSE still 0
_fevdstd, `ins' im1(0)
_fevdstd, `ins' `tmp' im1(2)
matrix D3 = J(3, 3, 0)
_fevdstd, et(et) phi(phi) sigu(Sig) mse(mse) z3(z3) gname(G) dname(D3) z6(z6) theta(th) omegas(oms) omegab(omb) pname(P) hname(H) v2(V2) sigsig(SS) omegaerr(ome) eqs(2) k2p(5) ksum(3) `tmp' im1(0)
matrix mse = J(2, 1, 0)
matrix Sig0 = J(2, 2, 0)
_fevdstd, et(et) phi(phi) sigu(Sig0) mse(mse) z3(z3) gname(G) dname(D) z6(z6) theta(th) omegas(oms) omegab(omb) pname(P) hname(H) v2(V2) sigsig(SS) omegaerr(ome) eqs(2) k2p(5) ksum(3) `tmp' im1(0)
capture matrix list t1
display _rc
