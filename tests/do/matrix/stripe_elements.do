* Row and column names are read as stripe elements and kept in canonical
* form: factor levels, interactions, products, time-series operators.
matrix A = J(1,8,0)
matrix colnames A = LL.x 1b.grp 2.grp 1bn.a#c.x c.x#2.a x*y e.u M1[school<class]
local c : colnames A
display "`c'"
matrix colnames A = eq1:2.a#3.b /lnsig "my eq":x
local c : colfullnames A
display "`c'"
* Refused words leave the old names in place.
matrix colnames A = 2.a#2.a
matrix colnames A = c.x@2.a
matrix colnames A = foo.x
matrix colnames A = abcdefghijabcdefghijabcdefghijabc
matrix colnames A = M1[a<b>c]
matrix colnames A = eq1:x:y
local c : colfullnames A
display "`c'"
* Equation names: statistics keep their commas, the same pair twice is a
* variance.
matrix B = J(1,3,0)
matrix coleq B = cov(x,y) cov(x,x) mean(2.a#b)
local c : coleq B
display "`c'"
* Prefixes belong to equations: the last given in a run is shared.
matrix C = J(1,4,0)
matrix colnames C = e1:a e1:b e2:c e2:d
matrix colprefix C = _ p1 p2
local c : colprefix C
display "`c'"
local c : rowprefix C
display "`c'"
matrix colnames C = e1:a e1:b e1:c e2:d
local c : colprefix C
display "`c'"
local long : display _dup(306) "x"
matrix colprefix C = `long'
matrix colprefix C = "q1" "q1" "q1" q2
local c : colprefix C
display "`c'"
* A factor level may be given by its value label.
clear
set obs 2
gen sex = _n
gen y = 1
label define sexl 1 "Male" 2 "Female"
label values sex sexl
matrix D = J(1,2,0)
matrix colnames D = i("Female").sex i(`"Male"').sex
local c : colnames D
display "`c'"
matrix colnames D = i("Other").sex
matrix colnames D = i("Male").nosuch
matrix colnames D = i("Male").y
label values y sexl2
matrix colnames D = i("Male").y
