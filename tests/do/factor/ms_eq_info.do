* _ms_eq_info: the equations of a stripe, e(b) by default.
clear
matrix b = (1, 2, 3, 4, 5)
matrix colnames b = y1:x y1:_cons y2:1b.a y2:2.a y2:_cons
matrix rownames b = r
_ms_eq_info, matrix(b)
return list
_ms_eq_info, matrix(b) row
return list
ereturn post b
_ms_eq_info
di r(k_eq) " " r(eq2) " " r(k2)
_ms_eq_info, row
_ms_eq_info, matrix(nothere)
