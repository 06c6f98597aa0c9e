* Term information of a factor-variable list.
clear
set obs 6
gen a = mod(_n,3)+1
gen b = mod(_n,2)
gen x = _n
_fv_term_info x i.a
return list
matrix list r(mean1)
matrix list r(level2)
matrix list r(mean2)
_fv_term_info c.x#i.a
matrix list r(level1)
matrix list r(mean1)
_fv_term_info ib2.a#i.b if x > 1
display r(base1)
matrix list r(level1)
_fv_term_info x i.a, noc
_fv_term_info i.a, tsrestripe
_fv_term_info i.a if x > 10
