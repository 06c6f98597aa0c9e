* Display options of the coefficient table of posted results: the default
* table is unchanged, the options hide base and omitted rows, wrap long
* value labels and change the number formats.
clear
set obs 12
gen grp = mod(_n,3)+1
gen x = _n
gen z = 1
label define grpl 1 "North" 2 "South" 3 "A very long region name for wrapping"
label values grp grpl
matrix b = (0, 1.5, -2.25, 3, 0, 10)
matrix colnames b = 1b.grp 2.grp 3.grp x o.z _cons
matrix V = I(6)*0.25
matrix V[1,1] = 0
matrix V[5,5] = 0
matrix rownames V = `: colnames b'
matrix colnames V = `: colnames b'
ereturn post b V, depname(y) obs(12)
_coef_table
* options that keep the default rows
_coef_table, baselevels allbaselevels omitted emptycells vsquish
* the hidden base row leaves the term's name to the next row
_coef_table, nobaselevels noomitted
ereturn display, nobaselevels noemptycells
* value labels: cut by default and with fvwrap(1), wrapped with more lines
_coef_table, fvwrap(1)
_coef_table, fvwrap(2)
_coef_table, fvwrap(3) fvwrapon(width)
_coef_table, nofvlabel fvwrap(3)
* number formats
_coef_table, cformat(%9.3f) sformat(%8.3f) pformat(%5.2f)
ereturn display, cformat(%7.2f)
* the estimators take the same options, when fitting and when replaying
clear
set obs 9
gen g = mod(_n,3)+1
gen x = _n*_n - 3*_n
gen y = x + g + mod(_n,2)
gen b = mod(_n*7,3) > 0
regress y i.g x, nobaselevels
regress, cformat(%6.2f) pformat(%4.2f) baselevels
logit b x, nolog cformat(%8.3f)
logit, nobaselevels coeflegend selegend
* errors
_coef_table, cformat(%9s)
_coef_table, fvwrapon(w)
_coef_table, coeflegend selegend
_coef_table, nosuchoption
* under eform a base level shows 1, and nobaselevels still hides it
clear
set obs 30
gen cyl = 4 + 2*mod(_n,3)
gen am = mod(_n,2)
gen y = cyl + am + mod(_n*7,5)
regress y i.cyl am, eform(expb) nobaselevels
