* _ms_eq_display writes the title of one equation in the label column.
clear
matrix b = (1, 2, 3, 4)
matrix colnames b = price:x price:_cons lnsig_y:_cons 2.a:_cons
ereturn post b
_ms_eq_display, equation(1)
di
return list
_ms_eq_display, equation(1) vbar indent(2)
di "|"
_ms_eq_display, equation(2) aux
di "|"
return list
_ms_eq_display, equation(3) vbar
di
return list
_ms_eq_display, equation(5)
_ms_eq_display, equation(0)
_ms_eq_display, equation(1) row
* statistic names: left as they are, one column wider, broken after a comma
matrix b = (1, 2)
matrix colnames b = "var(e.y):_cons" "cov(e.income,e.wealth):_cons"
_ms_eq_display, equation(1) matrix(b) aux vbar
di "|"
_ms_eq_display, equation(2) matrix(b) vbar
di "|"
return list
