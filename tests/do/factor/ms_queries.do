* Questions about the names of a matrix: operators in use, omitted marks,
* and the lists of the dialogs.
clear
matrix b = (1, 2, 3)
matrix colnames b = L.x z _cons
_ms_op_info b
return list
matrix colnames b = 1b.a 2.a x
_ms_op_info b
return list
_ms_op_info
_ms_op_info nothere
_ms_op_info e(Cns)
_ms_op_info x(foo)
* _ms_findomitted: b and V both exactly 0 marks the element omitted
matrix b = (1, 0, 2)
matrix colnames b = x z w
matrix V = (1, 0, 0 \ 0, 0, 0 \ 0, 0, 0)
matrix rownames V = x z w
matrix colnames V = x z w
_ms_findomitted b V
matrix list b
matrix list V
matrix b2 = (0, 0)
_ms_findomitted b2 V
matrix V2 = (1, 2 \ 3, 4)
matrix colnames V2 = x y
matrix rownames V2 = x y
matrix b3 = (0, 5)
matrix colnames b3 = x q
_ms_findomitted b3 V2
_ms_findomitted b3 V2, nocheck
matrix list b3
matrix list V2
matrix b4 = (1, 2)
matrix b4v = b4'
_ms_findomitted b4v V2
_ms_findomitted b V2
_ms_findomitted b
_ms_findomitted nothere V
* on the estimation results; _ms_omit_unset clears the marks again
matrix b = (1, 0, 0, 2)
matrix colnames b = 1b.a 2.a x _cons
matrix V = (1, 0, 0, 0 \ 0, 0, 0, 0 \ 0, 0, 0, 0 \ 0, 0, 0, 1)
matrix rownames V = 1b.a 2.a x _cons
matrix colnames V = 1b.a 2.a x _cons
ereturn post b V
_ms_findomitted e(b) e(V)
matrix list e(b)
_ms_omit_unset e(b)
matrix list e(b)
_ms_omit_unset e(b), row
_ms_omit_unset
* the dialog lists
matrix b = (1, 2, 3, 4, 5, 6, 7)
matrix colnames b = 1b.a 2.a 1b.c 2.c 1.a#1.c L.x _cons
ereturn post b
_ms_dlg_list_test, flist
return list
_ms_dlg_list_test, clist
di r(k) " `r(1)'"
_ms_dlg_list_test, atlist
di r(k) " `r(1)' `r(2)' `r(3)'"
_ms_dlg_list_test
di r(k) " `r(1)' `r(2)' `r(3)'"
_ms_dlg_list_test, flist clist
ereturn clear
_ms_dlg_list_test
di r(k)
* names must agree element by element; marks do not count
matrix b = (0, 1)
matrix colnames b = eq1:x eq1:z
matrix V = (0, 0 \ 0, 1)
matrix rownames V = eq1:o.x eq1:z
matrix colnames V = eq2:x eq2:z
_ms_findomitted b V
matrix colnames V = eq1:x eq1:z
_ms_findomitted b V
matrix list b
