* _ms_omit_info: omitted elements of a stripe; code marks base levels and
* base cells with 2; noconstant drops the entry of _cons.
clear
matrix b = (1, 2, 3, 4, 5, 6, 7, 8)
matrix colnames b = 1b.a 2.a 3o.a x o.z 1b.a#1.c 2.a#1.c _cons
_ms_omit_info b
matrix list r(omit)
di r(k_omit)
_ms_omit_info b, code noconstant
matrix list r(omit)
di r(k_omit)
matrix rownames b = 1b.g
_ms_omit_info b, row code
matrix list r(omit)
matrix V = b'*b
ereturn post b
_ms_omit_info e(b), code
matrix list r(omit)
matrix c = (1)
matrix colnames c = _cons
_ms_omit_info c, nocons
di r(k_omit)
capture matrix list r(omit)
di _rc
_ms_omit_info nothere
_ms_omit_info e(Cns)
_ms_omit_info
