* _cluster's computemeasures form against R's dist
* (fixtures/make_measures_reference.R)
quietly do fixtures/usarrests10.do
local vars murder assault urbanpop rape
foreach m in L2 L1 Linfinity Canberra {
    _cluster `vars', `m' computemeasures compare(5) generate(d_`m')
}
_cluster `vars', L(3) computemeasures compare(5) generate(d_L3)
_cluster `vars', Lpower(3) computemeasures compare(5) generate(d_Lp3)
_cluster `vars', L2squared computemeasures compare(5) generate(d_sq)
assert reldif(d_L2, wl2) < 1e-13 & reldif(d_L1, wl1) < 1e-13 & reldif(d_Linfinity, wlinf) < 1e-13
assert reldif(d_Canberra, wcan) < 1e-13 & reldif(d_L3, wl3) < 1e-13
assert reldif(d_Lp3, wl3^3) < 1e-12 & reldif(d_sq, wl2^2) < 1e-12
* if and in select the observations measured; the rest are missing
_cluster `vars' if urbanpop > 60 in 2/9, L2 computemeasures compare(5) generate(sel)
assert (sel == wl2) == (urbanpop > 60 & inrange(_n, 2, 9))
* a missing value makes that observation's measure missing, not a number
replace rape = . in 3
_cluster `vars', L1 computemeasures compare(5) generate(m1)
assert missing(m1) == (_n == 3)
replace rape = . in 5
_cluster `vars', Gower computemeasures compare(5) generate(g)
assert !missing(g)

quietly do fixtures/binary6.do
_cluster b1-b5, Jaccard computemeasures compare(3) generate(jac)
assert reldif(1 - jac, wjacdist) < 1e-15
foreach m in matching Russell Dice Yule Pearson Hamann Kulczynski Ochiai Anderberg Gower2 Rogers Sneath antiDice {
    _cluster b1-b5, `m' computemeasures compare(3) generate(s_`m')
}
_cluster b1-b5, Gower computemeasures compare(3) generate(s_gower)
_cluster b1-b5, correlation computemeasures compare(3) generate(s_corr)
_cluster b1-b5, angular computemeasures compare(3) generate(s_ang)
list s_matching-s_ang, noobs ab(8)
* compared with itself every similarity is 1 (Russell-Rao: a / p)
assert s_matching == 1 & s_Dice == 1 & s_Yule == 1 & s_Pearson == 1 & s_Hamann == 1 in 3
assert reldif(s_Russell, 3/5) < 1e-15 & s_gower == 0 & reldif(s_corr, 1) < 1e-15 in 3

* errors
capture noisily _cluster b1-b5, L2 computemeasures generate(e)
assert _rc == 198
capture noisily _cluster b1-b5, L2 computemeasures compare(3)
assert _rc == 198
capture noisily _cluster b1-b5, L2 computemeasures compare(7) generate(e)
assert _rc == 198
capture noisily _cluster b1-b5, L2 computemeasures compare(-1) generate(e)
assert _rc == 198
capture noisily _cluster b1-b5, L2 computemeasures compare(3) generate(jac)
assert _rc == 110
capture noisily _cluster b1-b5, L2
assert _rc == 198
capture noisily _cluster b1-b5, computemeasures compare(3) generate(e)
assert _rc == 198
capture noisily _cluster b1-b5, L2 Jaccard computemeasures compare(3) generate(e)
assert _rc == 198
capture noisily _cluster b1, Jaccard computemeasures compare(3) generate(e)
assert _rc == 198
capture noisily _cluster b1-b5, L(0.5) computemeasures compare(3) generate(e)
assert _rc == 198
capture noisily _cluster b1-b5, L2 computemeasures compare(3) generate(e) bogus
assert _rc == 198
replace b2 = 2 in 1
capture noisily _cluster b1-b5, matching computemeasures compare(3) generate(e) propvars
assert _rc == 198
capture noisily _cluster b1-b5, matching computemeasures compare(1) generate(e) propcompares
assert _rc == 198
confirm new variable e
