* _sfevdstd: the structural decomposition variances over one and two
* steps against numpy (fixtures/make_sfevd_reference.py), the temporaries
* it drops, and its failures.
quietly do fixtures/sfevd_reference_values.do
matrix std = J(2, 2, 99)
local ins stdsfevdm(std) biga(A) svari(Psi) bigj(J) v2(V2) svarg(G) svarsig0(S0) svarz(Z) eqs(2)
local tmp svarmid(t1) tempa(t2) tempb(t3) tempc(t4) svarq4j(t5) svarsighb(t6) svarq4i(t7) tempd(t8) tempe(t9) worka(t10) workb(t11) workc(t12)
_sfevdstd, `ins' `tmp' im1(0)
display mreldif(std, ref_std1) < 1e-12
_sfevdstd, `ins' `tmp' im1(1)
matrix list std
display mreldif(std, ref_std2) < 1e-12
capture matrix list t1
display _rc
* failures: an option missing, a step that does not exist, too few rows in
* a Z matrix, a result too small
_sfevdstd, `ins' im1(0)
_sfevdstd, `ins' `tmp' im1(2)
matrix Zs0 = Z0[1..3, 1...]
_sfevdstd, stdsfevdm(std) biga(A) svari(Psi) bigj(J) v2(V2) svarg(G) svarsig0(S0) svarz(Zs) eqs(2) `tmp' im1(0)
matrix std1 = J(1, 2, 0)
_sfevdstd, stdsfevdm(std1) biga(A) svari(Psi) bigj(J) v2(V2) svarg(G) svarsig0(S0) svarz(Z) eqs(2) `tmp' im1(0)
capture matrix list t1
display _rc
