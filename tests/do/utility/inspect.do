* inspect: counts, histogram, range and distinct values of numeric variables.
set obs 4
generate x = 1 in 1
replace x = 2 in 2
replace x = 2.5 in 3
label variable x "a variable label"
inspect x
display r(N) " " r(N_pos) " " r(N_posint) " " r(N_neg) " " r(N_unique) " " r(N_undoc)
generate c = 7
inspect c
generate big = 3e10
generate z = _n - 3
label define two 1 "one" 2 "two"
generate l = _n
replace l = 3 in 4
label values l two
inspect big z l if _n > 0
display r(N_undoc)
inspect x if x > 100
set obs 150
generate many = _n
inspect many
display r(N_unique)
inspect x, bogus
