* Sample information of the coefficient names: empty cells found over the
* estimation sample, reweighting leaves them out.
clear
input f g w
1 1 1
1 2 2
2 1 1
2 2 1
3 1 3
3 1 1
end
matrix b = (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)
matrix colnames b = 1b.f 2.f 3.f 1b.g 2.g 1b.f#1b.g 1b.f#2.g 2.f#1b.g 2.f#2.g 3.f#1b.g 3o.f#2o.g _cons
ereturn post b
* before the information is built nothing counts as empty
_ms_empty_info e(b)
di r(k_empty)
_ms_build_info e(b)
_ms_empty_info e(b)
matrix list r(empty)
di r(k_empty)
* the cell 3.f#2.g is empty: the grid of f and g has 5 observed cells
_ms_balance f g, reweight
matrix list r(mult)
* a sample without level 3 of f
_ms_build_info e(b) if f < 3
_ms_empty_info e(b)
matrix list r(empty)
_ms_build_info e(b) [fw=w] if f==1
_ms_empty_info e(b)
di r(k_empty)
* every cell empty: every factor coefficient gets 0
_ms_build_info e(b) if f > 5
_ms_balance f g, reweight
matrix list r(mult)
* _ms_setvalues: every level and cell counts again
_ms_setvalues b, eclass
_ms_empty_info e(b)
di r(k_empty)
_ms_build_info nothere
_ms_empty_info
_ms_setvalues nothere
* levels without observations: code 3 in _ms_omit_info, "(empty)" notes
matrix b = (0, 2, 0, 4)
matrix colnames b = 1b.a 2o.a 3.a _cons
ereturn post b
clear
input a
1
2
2
end
_ms_build_info e(b)
_ms_omit_info e(b), code noconstant
matrix list r(omit)
_ms_element_info, element(3)
di "`r(note)'"
_ms_display, element(3)
di r(output)
_ms_display, element(3) noemptycells
di r(output)
