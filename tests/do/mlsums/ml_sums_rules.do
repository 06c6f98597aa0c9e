* The ml sum commands' model checks, missing-value marks and edge cases,
* and mleval's sample, offset, exposure and scalar rules.
clear
input y x g a b
1 2 1 1 1
0 3 1 2 .
1 . 2 . 3
0 5 2 1 1
1 6 3 4 2
end
generate byte touse = 1
generate int itouse = 1
* the model globals
capture noisily mlsum s = y
display _rc
global ML_samp itouse
capture noisily mlsum s = y
display _rc
global ML_samp touse
global ML_n two
capture noisily mlvecsum s v = y
display _rc
global ML_n 1
foreach e in 0 2 1000 {
	capture noisily mlvecsum s v = y, eq(`e')
	display _rc
}
capture noisily mlvecsum s v = y, bogus
display _rc
capture noisily mlvecsum s = y
display _rc
* no variables and no constant; no variables but the constant
global ML_xc1 1
capture noisily mlvecsum s v = y
display _rc
global ML_xc1
mlvecsum s v = y
matrix list v
* mlsum: a missing term stops the sum; an if condition narrows it
mlsum s = y
display scalar(s)
mlsum s = x
display scalar(s)
mlsum s = x if x < .
display scalar(s)
* a sum that overflows is missing; observations outside ML_samp add nothing
mlsum s = 1e308
display scalar(s)
replace touse = 0 in 1
mlsum s = y
display scalar(s)
replace touse = 1 in 1
* weights with ML_wtyp: the condition must keep the whole sample
global ML_w a
global ML_wtyp iweight
capture noisily mlsum s = y if x < .
display _rc
mlsum s = y if x < ., noweight
display scalar(s)
mlsum s = y if touse
display scalar(s)
global ML_wtyp
mlsum s = y if x < .
display scalar(s)
global ML_w
* a missing regressor: skipped, (1,1) and the scalar marked
global ML_x1 x
scalar s = 7
mlvecsum s v = y
matrix list v
display scalar(s)
mlmatsum s H = y
matrix list H
display scalar(s)
scalar s = 7
mlvecsum s v = y if x < .
matrix list v
display scalar(s)
* d = 0 everywhere gives zeros
mlvecsum s v = 0 if x < .
matrix list v
* by-group sums: checks in their order
capture noisily mlmatbysum s B a b
display _rc
capture noisily mlmatbysum s B a b, by(g)
display _rc
sort g
capture noisily mlmatbysum s B a, by(g)
display _rc
capture noisily mlmatbysum s B a b y x, by(g)
display _rc
capture noisily mlmatbysum s B a b y, by(g)
display _rc
global ML_n 2
capture noisily mlmatbysum s B a b, by(g) eq(1 2)
display _rc
capture noisily _mlmatbysum s B, by(g) a(a) b(b) c(y)
display _rc
capture noisily _mlmatbysum s B, a(a) b(b)
display _rc
generate str3 sg = "a"
capture noisily mlmatbysum s B a b, by(sg)
display _rc
* one group per observation: the sum of a b^2 x x' (a missing a counts 0);
* a missing b marks the result
global ML_x1 y
generate id = _n
sort id
replace b = 1 in 2
mlmatbysum s B a b if x < ., by(id)
matrix list B
replace b = . in 2
scalar s = 7
mlmatbysum s B a b if x < ., by(id)
matrix list B
display scalar(s)
* mleval
matrix bv = (2, 1)
matrix colnames bv = y _cons
global ML_fp1 1
global ML_lp1 2
replace touse = 0 in 5
mleval xb = bv
list y xb
capture noisily mleval xb = bv
display _rc
generate e = cond(_n == 1, 0, cond(_n == 2, -1, 2))
global ML_xe1 e
mleval xe = bv
list y e xe
generate o = 10
global ML_xo1 o
global ML_delta1 nosuchscalar
mleval xo = bv
list y xo
scalar dl = 0.5
global ML_delta1 dl
mleval xd = bv
list y xd
global ML_lp1 3
capture noisily mleval xx = bv
display _rc
global ML_lp1 2
capture noisily mleval xx = nosuch
display _rc
global ML_fp2 2
global ML_lp2 2
capture noisily mleval xx = bv, eq(2) scalar
display _rc
global ML_ip2 1
global ML_xo2 o
capture noisily mleval xx = bv, eq(2) scalar
display _rc
global ML_xo2
mleval c2 = bv, eq(2) scalar
display scalar(c2)
capture noisily mleval xx bv
display _rc
* time-series operators in an equation's list need the time settings
clear
input t y
1 1
2 3
3 6
end
generate byte touse = _n > 1
global ML_n 1
global ML_samp touse
global ML_x1 L.y
global ML_xc1
global ML_w
capture noisily mlvecsum s v = 1
display _rc
char _dta[_TStvar] t
sort t
mlvecsum s v = 1
matrix list v
