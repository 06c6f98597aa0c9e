* Row labels of coefficient tables as _ms_display writes them, one element
* at a time: names, levels, value labels, compact levels, operators,
* contrasts, interactions, the display and layout options and their errors.
clear
set obs 6
gen grp = mod(_n,3)+1
gen sex = mod(_n,2)
gen x = _n
label define grpl 1 "North" 2 "South region of the country" 3 "Eastern Seaboard Coastal Plain"
label values grp grpl
program showrows
    syntax [, *]
    local n = colsof(e(b))
    forvalues i = 1/`n' {
        _ms_display, element(`i') `options'
        if r(output) di
    }
end
matrix b = (0, 1, 2, 3, 4, 0, 5)
matrix colnames b = 1b.grp 2.grp 3.grp x L.x 0b.sex 1.sex
matrix V = I(7)
matrix V[1,1] = 0
matrix V[6,6] = 0
matrix rownames V = `: colnames b'
matrix colnames V = `: colnames b'
ereturn post b V
* value labels kept with the results are cut with ".."; x then L.x shows
* "--." and "L1."; the two-level sex is shown compact as 1.sex
showrows
showrows, baselevels
* fvwrap(2) allows one extra line: the first ends in "..", the last keeps the
* end of the label; fvwrapon(width) cuts at the width
showrows, fvwrap(2)
showrows, fvwrap(3) fvwrapon(width)
showrows, nofvlabel vsquish
* width(5) gives a width of 7, below the compact form's 12
showrows, width(5)
* extra columns need both nextra() and wextra()
showrows, nextra(2) wextra(4)
showrows, nextra(2)
* the compact form needs a label width of at least 12
showrows, width(11) nofvlabel
* a base level that never occurs in the sample is empty, not base, and its
* neighbour is not shown compact
preserve
clear
input sex
1
1
end
matrix b = (0, 1)
matrix colnames b = 0b.sex 1.sex
ereturn post b
_ms_build_info e(b)
showrows
showrows, noemptycells
restore
* coding operators: contrasts against a reference, polynomial degrees
matrix b = (1, 2, 3, 4, 5, 6)
matrix colnames b = r2vs1.grp r3vs1.grp p1.sex p2.sex 1.grp#1.sex 2.grp#0b.sex
ereturn post b
showrows
showrows, nofvlabel
showrows, compare
* versus keeps the contrast form only for r. with a reference level
showrows, versus nofvlabel
* plain levels as contrasts against the base, and the joint form
matrix b = (1, 2, 3)
matrix colnames b = 2.grp 3.grp 2.grp#1.sex
ereturn post b
showrows, coding nofvlabel
showrows, joint nofvlabel v1space novbar
* interactions: long names split after a separator, a nesting bar kept,
* levels above 999 never compact, base cells of all-base terms
clear
set obs 4
gen agegroup = _n
gen region = _n
gen x = _n
matrix b = (1, 2, 3, 4, 5, 6)
matrix colnames b = 1.agegroup#1.region 1.agegroup#2.region 1.agegroup|2.region 1.agegroup#c.x 1234.region 0b.agegroup#0b.region
ereturn post b
showrows
showrows, baselevels
showrows, allbaselevels first
showrows, width(20) indent(3) v0bar
showrows, nolevel
showrows, noomitted
* a coefficient of exactly 0 with a standard error of exactly 0 is omitted
matrix b = (0, 1)
matrix colnames b = x _cons
matrix V = (0, 0 \ 0, 1)
matrix rownames V = x _cons
matrix colnames V = x _cons
ereturn post b V
showrows
showrows, noomitted
showrows, noconstant
* option errors
_ms_display, element(1) compare coding
_ms_display, element(1) compare versus
_ms_display, element(1) joint versus
_ms_display, element(1) coeflegend selegend
_ms_display, element(1) sem gsem
_ms_display, element(1) fvwrapon(w)
_ms_display, element(1) fvwrapon(wi)
di
