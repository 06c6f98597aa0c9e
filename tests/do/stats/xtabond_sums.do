* The dynamic-panel cross-product commands against sums formed by hand
* (xtabond_sums_ref.py, values below): _xtzw, _xta2, _xtwhw with and
* without res1(), _xtzv, the work matrices they drop, their abbreviations
* and the internal errors of a dataset that breaks the promised layout.
quietly matrix ref_A = (5.8400000000000007, -2.9200000000000004, -2.5700000000000003, 0, 0, 0, 2.0900000000000007)
quietly matrix ref_A = ref_A \ (-2.9200000000000004, 5.9300000000000006, 5.3799999999999999, -2.9650000000000003, -2.6899999999999999, -1.125, -1.9050000000000002)
quietly matrix ref_A = ref_A \ (-2.5700000000000003, 5.3799999999999999, 5.4899999999999993, -2.6899999999999999, -2.7449999999999997, -1.6699999999999999, -1.1850000000000003)
quietly matrix ref_A = ref_A \ (0, -2.9650000000000003, -2.6899999999999999, 5.9300000000000006, 5.3799999999999999, 2.25, 1.6700000000000002)
quietly matrix ref_A = ref_A \ (0, -2.6899999999999999, -2.7449999999999997, 5.3799999999999999, 5.4899999999999993, 3.3399999999999999, 1.4200000000000002)
quietly matrix ref_A = ref_A \ (0, -1.125, -1.6699999999999999, 2.25, 3.3399999999999999, 4.6600000000000001, 1.2750000000000001)
quietly matrix ref_A = ref_A \ (2.0900000000000007, -1.9049999999999998, -1.1850000000000001, 1.6700000000000002, 1.4199999999999999, 1.2750000000000001, 3.0100000000000002)
quietly matrix ref_ZW = (2.0200000000000005)
quietly matrix ref_ZW = ref_ZW \ (-0.080000000000000071)
quietly matrix ref_ZW = ref_ZW \ (0.24000000000000005)
quietly matrix ref_ZW = ref_ZW \ (1.6300000000000001)
quietly matrix ref_ZW = ref_ZW \ (1.54)
quietly matrix ref_ZW = ref_ZW \ (1.6400000000000001)
quietly matrix ref_ZW = ref_ZW \ (2.7600000000000002)
quietly matrix ref_Zy = (2.1000000000000001)
quietly matrix ref_Zy = ref_Zy \ (8.7100000000000009)
quietly matrix ref_Zy = ref_Zy \ (8.6099999999999994)
quietly matrix ref_Zy = ref_Zy \ (10.129999999999999)
quietly matrix ref_Zy = ref_Zy \ (9.9699999999999989)
quietly matrix ref_Zy = ref_Zy \ (5.910000000000001)
quietly matrix ref_Zy = ref_Zy \ (2.6100000000000003)
quietly matrix ref_A2 = (1.9924000000000002, 0.58080000000000009, 0.44880000000000003, -1.4020000000000001, -1.052, 0.10500000000000001, 0.49940000000000001)
quietly matrix ref_A2 = ref_A2 \ (0.58080000000000009, 0.20170000000000005, 0.17120000000000005, -0.48940000000000011, -0.38840000000000008, -0.0089999999999999993, 0.19920000000000002)
quietly matrix ref_A2 = ref_A2 \ (0.44880000000000003, 0.17120000000000005, 0.17320000000000002, -0.38840000000000008, -0.32740000000000002, -0.024, 0.1812)
quietly matrix ref_A2 = ref_A2 \ (-1.4020000000000001, -0.48940000000000011, -0.38840000000000008, 1.2236000000000002, 0.95860000000000001, 0.027000000000000003, -0.48260000000000003)
quietly matrix ref_A2 = ref_A2 \ (-1.052, -0.38840000000000008, -0.32740000000000002, 0.95860000000000001, 0.76769999999999994, 0.045400000000000003, -0.39799999999999996)
quietly matrix ref_A2 = ref_A2 \ (0.10500000000000001, -0.0089999999999999993, -0.024, 0.027000000000000003, 0.045400000000000003, 0.054100000000000009, -0.039100000000000003)
quietly matrix ref_A2 = ref_A2 \ (0.49940000000000001, 0.19920000000000002, 0.1812, -0.48260000000000003, -0.39799999999999996, -0.039100000000000003, 0.21409999999999996)
quietly matrix ref_hz = (1.3200000000000001, 0.44000000000000006, 0.34000000000000002, -1.1000000000000001, -0.84999999999999998, 0, 0.41999999999999998)
quietly matrix ref_zh = (-2.0899999999999999)
quietly matrix ref_zh = ref_zh \ (2.5949999999999998)
quietly matrix ref_zh = ref_zh \ (2.1550000000000002)
quietly matrix ref_zh = ref_zh \ (5.7750000000000004)
quietly matrix ref_zh = ref_zh \ (5.6649999999999991)
quietly matrix ref_zh = ref_zh \ (3.5350000000000001)
quietly matrix ref_zh = ref_zh \ (-0.25499999999999978)
quietly matrix ref_ww = (2.6100000000000003)
quietly scalar ref_wHw = 16.530000000000001
quietly matrix ref_zhr = (-0.75739999999999985)
quietly matrix ref_zhr = ref_zhr \ (-0.45729999999999993)
quietly matrix ref_zhr = ref_zhr \ (-0.32779999999999998)
quietly matrix ref_zhr = ref_zhr \ (1.2989999999999999)
quietly matrix ref_zhr = ref_zhr \ (1.0689)
quietly matrix ref_zhr = ref_zhr \ (0.2601)
quietly matrix ref_zhr = ref_zhr \ (-0.56950000000000001)
quietly scalar ref_wHwr = 2.8834999999999997
quietly matrix ref_zv = (1.8200000000000001)
quietly matrix ref_zv = ref_zv \ (0.53000000000000003)
quietly matrix ref_zv = ref_zv \ (0.58000000000000007)
quietly matrix ref_zv = ref_zv \ (-1.0600000000000001)
quietly matrix ref_zv = ref_zv \ (-0.87)
quietly matrix ref_zv = ref_zv \ (0.11000000000000001)
quietly matrix ref_zv = ref_zv \ (0.46999999999999997)
clear
input long id long t double(y x e) byte touse
1 1 1.0 0.5 0.2 1
1 2 1.4 0.1 -0.3 1
1 3 2.1 -0.4 0.5 1
1 4 2.0 0.3 . 1
1 5 2.6 0.9 0.1 1
2 1 0.3 1.2 0.4 1
2 2 0.8 -0.6 0.2 1
2 3 0.5 0.7 -0.1 0
2 4 1.1 0.2 0.3 1
2 5 0.9 -0.5 -0.2 1
3 1 2.2 0.0 0.1 1
3 2 1.7 0.8 -0.4 1
3 3 . 1.1 0.6 1
3 4 2.9 -0.2 0.2 1
3 5 3.3 0.4 -0.5 1
end
local zv y y y y y y
local ti 3 4 4 5 5 5
local lv 2 3 2 4 3 2
local ind x
local wv x
local base zimat(Zi) zivars(zv) indmac(ind) touse(touse) ivar(id) tvar(t) tmin(3) tmax(5) lags(1) zwords(6) indwords(1)
local common `base' timac(ti) lvmac(lv) imax(3)
matrix Zi = (1)
_xtzw y, `common' aname(A) zwname(ZW) zyname(Zy) hzname(hz) hztname(hzt) zitname(zit) wvmac(wv) wwords(1)
matrix list A
display mreldif(A, ref_A) < 1e-14
display mreldif(ZW, ref_ZW) < 1e-14
display mreldif(Zy, ref_Zy) < 1e-14
* the work matrices are gone
matrix dir
_xta2 e, `common' a2name(A2) hzname(hz)
display mreldif(A2, ref_A2) < 1e-14
display mreldif(hz, ref_hz) < 1e-14
_xtwhw y, `common' zhname(zh) wwname(ww) hwname(hw) wtname(wt) wvmac(wv) wwords(1)
display mreldif(zh, ref_zh) < 1e-14
display mreldif(ww, ref_ww) < 1e-14
display reldif(r(wHw), ref_wHw) < 1e-14
_xtwhw y, `common' zhname(zh) wwname(ww) hwname(hw) wtname(wt) wvmac(wv) wwords(1) res1(e)
display mreldif(zh, ref_zhr) < 1e-14
display reldif(r(wHw), ref_wHwr) < 1e-14
_xtzv e, `common' zvname(zv)
display mreldif(zv, ref_zv) < 1e-14
* "_xtz" is _xtzw and "_xta" is _xta2
matrix drop A
_xtz y, `common' aname(A) zwname(ZW) zyname(Zy) wvmac(wv) wwords(1)
display mreldif(A, ref_A) < 1e-14
_xta e, `common' a2name(A2) hzname(hz)
display mreldif(A2, ref_A2) < 1e-14
* failures: options, storage types, the layout
_xtzv e, `common'
_xtzv e, `base' timac(ti) lvmac(lv) zvname(zv) imax(0)
_xtzv e, zimat(Zi) zivars(zv) timac(ti) lvmac(lv) touse(e) ivar(id) tvar(t) imax(3) tmin(3) tmax(5) lags(1) zwords(6) zvname(zv)
_xtzv e, zimat(Zi) zivars(zv) timac(ti) lvmac(lv) touse(touse) ivar(y) tvar(t) imax(3) tmin(3) tmax(5) lags(1) zwords(6) zvname(zv)
_xtzw y, `common' aname(A) zwname(ZW) zyname(Zy) wvmac(wv)
* a failure while reading the options keeps matrices of those names
_xtzw y, `common' aname(A) zwname(ZW) zyname(Zy) wvmac(wv) wwords(1) bogus
matrix list Zy
* a negative imax() walks no panel: the sums stay 0
_xtzv e, `base' timac(ti) lvmac(lv) zvname(zv) imax(-1)
matrix list zv
* more panels than the data hold
matrix drop zv
_xtzv e, `base' timac(ti) lvmac(lv) zvname(zv) imax(4)
capture matrix list zv
display _rc
* a first id above 1
replace id = id + 1
_xtzv e, `common' zvname(zv)
replace id = id - 1
* a time index without its lag in the panel
local lv2 2 3 2 4 3 5
_xtzv e, `base' timac(ti) lvmac(lv2) imax(3) zvname(zv)
* a lag that is not a number, and timac() too short
local lv3 2 3 2 4 3 two
_xtzv e, `base' timac(ti) lvmac(lv3) imax(3) zvname(zv)
local ti2 3 4 4 5 5
_xtzv e, `base' timac(ti2) lvmac(lv) imax(3) zvname(zv)
* a panel shorter than tmax() runs past the data
_xtzv e, zimat(Zi) zivars(zv) touse(touse) ivar(id) tvar(t) tmin(3) tmax(6) lags(1) zwords(6) timac(ti) lvmac(lv) imax(3) zvname(zv)
* string variables have no values to sum
gen str1 s = "a"
_xtzv s, `common' zvname(zv)
local zs y y y y y s
_xtzv e, zimat(Zi) zivars(zs) indmac(ind) touse(touse) ivar(id) tvar(t) tmin(3) tmax(5) lags(1) zwords(6) indwords(1) timac(ti) lvmac(lv) imax(3) zvname(zv)
