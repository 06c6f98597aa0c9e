* The coefficient table of posted results with factor-variable names.
clear
set obs 12
gen grp = mod(_n,3)+1
gen sex = mod(_n,2)
gen x = _n
gen z = 1
label define grpl 1 "North" 2 "South" 3 "A very long region name"
label values grp grpl
fvexpand i.grp x o.z 1.sex#c.x
display "`r(varlist)'"
matrix b = (0, 1.5, -2.25, 3, 0, .5, 10)
matrix colnames b = `r(varlist)' _cons
matrix V = I(7)*0.25
matrix V[1,1] = 0
matrix V[5,5] = 0
matrix V[6,6] = 0.0001
matrix rownames V = `: colnames b'
matrix colnames V = `: colnames b'
ereturn post b V, depname(y) obs(12)
* base and dropped rows, level and interaction rows, value labels
_coef_table
_coef_table, nofvlabel
ereturn display
* t statistics on the residual degrees of freedom, and the eform scale
matrix b = (1, 2, 30000)
matrix colnames b = mpg weight _cons
matrix V = (4, 0, 0 \ 0, 0.01, 0 \ 0, 0, 1e-6)
matrix colnames V = mpg weight _cons
matrix rownames V = mpg weight _cons
ereturn post b V, dof(10)
_coef_table
_coef_table, eform
set level 90
_coef_table
set level 95
* equations get their own title rows
matrix b = (1, 2, 3)
matrix colnames b = eq1:x eq1:_cons eq2:x
matrix V = I(3)
matrix colnames V = eq1:x eq1:_cons eq2:x
matrix rownames V = eq1:x eq1:_cons eq2:x
ereturn post b V
_coef_table
ereturn clear
_coef_table
