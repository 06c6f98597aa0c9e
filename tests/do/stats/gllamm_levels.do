* _gllamm_lnu: unit sums, the log prior weight of the point, the running
* integral with its scale, class probabilities, and the overflow check.
clear
input id lintprv
1 -1
1 -2
2 -0.5
2 .
end
foreach v in lintlv lprodlv lfaclv lfacprv extra p1 p2 {
    gen double `v' = 0
}
global HG_adapt 0
global HG_lzpr lzprobf
global HG_p1 p1
global HG_p2 p2
matrix M_nrfc = (1, 1 \ 1, 1)
matrix M_nip = (0, 1 \ 0, 1)
matrix M_ip = (1, 2)
matrix M_zps1 = (ln(.3), ln(.7))
* the first point: the integral starts at 1 with its scale in lfaclv
_gllamm_lnu, levno(2) lintlv(lintlv) lintprv(lintprv) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) extra(extra) lnf(ll) prvsort(id) sortlst(id) first(1) what(0)
list
* the second point adds exp(sum + ln .3) in the same scale: 1 + .3/.7
matrix M_ip = (1, 1)
_gllamm_lnu, levno(2) lintlv(lintlv) lintprv(lintprv) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) extra(extra) lnf(ll) prvsort(id) sortlst(id) first(0) what(2)
list
display lintlv[2] - (1 + .3/.7)
* a lint value below 1e-308 at level 3 stops with the overflow line
replace lintprv = 1e-309 in 1
_gllamm_lnu, levno(3) lintlv(lintlv) lintprv(lintprv) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) extra(extra) lnf(ll) prvsort(id) sortlst(id) first(0) what(0)
display ll
* level 3 with posterior moments: the moments of level 2 are divided by
* their likelihood, the contributions become weighted logs, and the
* moments of level 3 gather those of level 2 times the point's weight
* (here exp(-ln 4 + ln 8 + ln .5) = 1); level 2's are then cleared
clear
input id sub lintprv E12 V112 E13 V113
1 1 2 6 2 0 10
1 2 4 8 4 0 10
end
foreach v in lintlv lprodlv lfaclv lfacprv extra {
    gen double `v' = 0
}
gen wt = 1
global HG_lzpr lzprobf
global HG_adapt 0
global HG_tprf 2
global HG_wt2 wt
foreach m in E12 V112 E13 V113 {
    global HG_`m' `m'
}
matrix M_nrfc = (1, 1, 1 \ 1, 2, 2)
matrix M_nip = (0, 1 \ 0, 1)
matrix M_ip = (1, 1)
matrix M_zps1 = (ln(.5))
_gllamm_lnu, levno(3) lintlv(lintlv) lintprv(lintprv) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) extra(extra) lnf(ll) prvsort(sub) sortlst(id) first(1) what(1)
list E12 V112 E13 V113 lintprv lprodlv lfaclv lintlv

* failures
_gllamm_lnu, levno(2) lintlv(lintlv) lintprv(lintprv) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) extra(extra) lnf(ll) prvsort(id) first(0) what(0)
global HG_lzpr lzprobx
_gllamm_lnu, levno(2) lintlv(lintlv) lintprv(lintprv) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) extra(extra) lnf(ll) prvsort(id) sortlst(id) first(0) what(0)
global HG_adapt yes
_gllamm_lnu, levno(2) lintlv(lintlv) lintprv(lintprv) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) extra(extra) lnf(ll) prvsort(id) sortlst(id) first(0) what(0)
global HG_adapt 0
global HG_lzpr lzprobf
global HG_tprf
_gllamm_lnu, levno(2) lintlv(lintlv) lintprv(lintprv) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) extra(extra) lnf(ll) prvsort(id) sortlst(id) first(0) what(1)
matrix drop M_nip
_gllamm_lnu, levno(2) lintlv(lintlv) lintprv(lintprv) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) extra(extra) lnf(ll) prvsort(id) sortlst(id) first(0) what(0)
