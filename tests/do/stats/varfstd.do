* the parameter-uncertainty term of a two-equation VAR forecast, two steps
clear
input x touse
0.5 1
-1.2 1
9 0
. 1
end
matrix btp0 = (1, 0.2 \ 0, 0.7)
matrix btp1 = (0.9, -0.1 \ 0.3, 0.5)
matrix th0 = (1, 0 \ 0, 1)
matrix th1 = (0.4, 0.1 \ -0.2, 0.6)
matrix V = (2, .3, .1, 0 \ .3, 1, 0, .2 \ .1, 0, 1.5, .4 \ 0, .2, .4, 3)
matrix O = J(2, 2, 7)
_varfstd x, qt(Q) zt(Z) btp(btp) theta(th) omh(O) v2(V) tempa(TA) tempb(TB) tempc(TC) work(W) touse(touse) constant(1) step(2) eqs(2) vcols(4)
matrix list O, format(%12.8f)
* the same sum by matrix algebra; the missing x of the last observation is 0,
* the third observation is outside the sample
matrix S = J(2, 2, 0)
foreach i in 1 2 4 {
    scalar xi = cond(missing(x[`i']), 0, x[`i'])
    matrix z = (1, xi)
    matrix q = (z*btp1) # th0 + (z*btp0) # th1
    matrix S = S + q*V*q'
}
matrix D = O - S
display %9.2e max(abs(D[1,1]), abs(D[1,2]), abs(D[2,1]), abs(D[2,2]))
* the temporaries are gone
capture matrix list Q
display _rc
* one step, no constant: d = 1 and K = 2
matrix bb0 = (2)
matrix tt0 = (1, .5 \ .5, 1)
matrix V1 = (1, 0 \ 0, 4)
matrix O1 = J(2, 2, 0)
_varfstd x in 1/2, qt(Q) zt(Z) btp(bb) theta(tt) omh(O1) v2(V1) tempa(TA) tempb(TB) tempc(TC) work(W) touse(touse) constant(0) step(1) eqs(2) vcols(2)
matrix list O1
* errors
_varfstd x, qt(Q) zt(Z) btp(btp) theta(th) omh(O) v2(V) tempa(TA) tempb(TB) tempc(TC) work(W) touse(touse) constant(1) step(2) eqs(2)
_varfstd x, qt(Q) zt(Z) btp(btp) theta(th) omh(O) v2(V) tempa(TA) tempb(TB) tempc(TC) work(W) touse(touse) constant(1) step(3) eqs(2) vcols(4)
_varfstd x, qt(Q) zt(Z) btp(btp) theta(th) omh(O) v2(V) tempa(TA) tempb(TB) tempc(TC) work(W) touse(touse) constant(1) step(2) eqs(2) vcols(6)
_varfstd x, qt(Q) zt(Z) btp(btp) theta(th) omh(O) v2(V) tempa(TA) tempb(TB) tempc(TC) work(W) touse(touse) constant(0) step(2) eqs(2) vcols(4)
_varfstd x, qt(Q) zt(Z) btp(btp) theta(th) omh(O) v2(V) tempa(TA) tempb(TB) tempc(TC) work(W) touse(touse) constant(1) step(0) eqs(2) vcols(4)
capture matrix list TA
display _rc
