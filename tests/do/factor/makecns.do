* _makecns builds e(Cns): automatic rows for omitted coefficients, then the
* constraints asked for; a failing constraint is a note, not an error.
clear
set obs 20
gen a = mod(_n,3)+1
gen x = _n
gen y = x + a + mod(_n*7,5)
quietly regress y i.a x
_makecns
return list
display e(k_autoCns)
matrix list e(Cns)
capture noisily version 10: matrix list e(Cns)
* a second call keeps what is there
_makecns
display r(k_autoCns)
constraint 1 x = 1
constraint 3 x +
constraint 4 _b[2.a] = _b[3.a]
_makecns 1 3 4 5, displaycns
return list
matrix Z = e(Cns)
matrix list Z
_makecns 1-4, nocnsnotes r
return list
* a constraint matrix
matrix C = (0,1,-1,0,0,0)
_makecns C
display "`r(clist)' " r(k_autoCns)
matrix Z = e(Cns)
matrix list Z
matrix D = (1,0)
_makecns D
display "[`r(clist)']"
capture noisily _makecns C extra
display _rc
* without results
ereturn clear
_makecns, r nullok
return list
capture noisily _makecns
display _rc
