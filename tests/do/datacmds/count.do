* count with if and in, r(N), and the empty dataset.
count
display r(N)
set obs 1200
generate x = _n
replace x = .a in 1
replace x = . in 2
count
display r(N)
count if x > 1000
count if x > .
count in 10/20
count if x < 5 in 1/10
display r(N)
count x
count, bogus
