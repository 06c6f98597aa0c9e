* matrix score: equations, missing values, replace, forcezero and failures.
clear
set obs 5
generate x = _n
replace x = . in 3
generate grp = mod(_n,2) + 1
matrix b = (2,3)
matrix colnames b = x _cons
matrix score s1 = b
list
matrix score s2 = b, missval(0)
matrix score double s3 = b if x > 1 in 1/4
list s2 s3
replace s1 = -1
matrix score s1 = b if x > 2, replace
matrix score int s1 = b, replace
list s1
matrix c = (2,.)
matrix colnames c = x _cons
matrix score s4 = c
matrix d = (2,5)
matrix colnames d = x z
matrix score s5 = d
matrix score s5 = d, forcezero
matrix e = (1,2,10,20)
matrix colnames e = eq1:x eq1:_cons eq2:1.grp eq2:2.grp
matrix score s6 = e, equation(#2)
matrix score s7 = e, eq(eq1)
matrix score s8 = e, eq(eq3)
matrix f = (1,2\3,4)
matrix score s9 = f
list s4 s5 s6 s7
