* _ms_element_info and _ms_display: one element of a stripe described and
* labelled; elements are counted within the chosen equation.
clear
matrix b = (1, 2, 3, 4, 5, 6)
matrix colnames b = y1:x y1:_cons y2:1b.a y2:2.a y2:1.a#c.x y2:o.z
_ms_element_info, element(3) equation(y2) matrix(b)
return list
_ms_element_info, element(1) equation(y2) matrix(b)
return list
_ms_element_info, element(5) equation(y2) matrix(b)
_ms_element_info, element(0) matrix(b)
_ms_element_info, element(-1) matrix(b)
_ms_element_info, matrix(b)
_ms_element_info, element(1) equation(nothere) matrix(b)
* coefficient and standard error come from the estimation results
matrix b = (1.5, 0, 2.5)
matrix colnames b = 1b.g 2.g _cons
matrix V = (4, 0, 0 \ 0, 0, 0 \ 0, 0, 9)
matrix rownames V = 1b.g 2.g _cons
matrix colnames V = 1b.g 2.g _cons
ereturn post b V
_ms_element_info, element(1)
return list
_ms_element_info, element(3)
return list
_ms_element_info, element(1) row
* _ms_display: base levels are hidden unless asked for, noconstant hides _cons
_ms_display, element(1)
di r(output)
_ms_display, element(1) baselevels vbar
di
di r(output)
_ms_display, element(2) vbar
di
_ms_display, element(3) noconstant
di r(output)
_ms_display, element(3) indent(2) width(8) vbar
di
_ms_display, element(1) coeflegend selegend
_ms_display, element(1) sem gsem
_ms_display, element(1) fvwrapon(nothing)
