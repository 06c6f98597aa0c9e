* _LOWESS against smooths computed directly (fixtures/make_lowess_reference.R)
quietly do fixtures/lowess_reference_values.do
gen double s = .
_LOWESS mpg wt, lowess(s) bwidth(0.8)
assert reldif(s, rl) < 1e-12
_LOWESS mpg wt, lowess(s) bwidth(0.8) mean
assert reldif(s, rm) < 1e-12
_LOWESS mpg wt, lowess(s) bwidth(0.3) noweight
assert reldif(s, rlnw) < 1e-12 | (s == . & rlnw == .)
_LOWESS mpg wt, lowess(s) bwidth(0.3) noweight mean
assert reldif(s, rmnw) < 1e-12

* Outside the sample the result is ".", whatever it held
replace s = 1
replace mpg = . in 2
_LOWESS mpg wt in 1/20 if wt < 5, lowess(s) bwidth(0.8)
count if s == .
list wt mpg s if s == . & wt < 5 & _n <= 20

* A window of one: the mean returns y, the line "."
clear
input x y
1 5
2 7
3 4
3 9
end
gen s = 0
_LOWESS y x, lowess(s) bwidth(0.5) mean
list
_LOWESS y x, lowess(s) bwidth(0.5)
list
* Tied x: a window whose x values are all equal
_LOWESS y x in 3/4, lowess(s) bwidth(2) mean
list

* Errors
capture noisily _LOWESS y x, lowess(s) bwidth(0)
display _rc
capture noisily _LOWESS y x, lowess(s) bwidth(-1)
display _rc
capture noisily _LOWESS y x, bwidth(0.5)
display _rc
capture noisily _LOWESS y, lowess(s) bwidth(0.5)
display _rc
capture noisily _LOWESS y x s, lowess(s) bwidth(0.5)
display _rc
gen str3 t = "a"
capture noisily _LOWESS t x, lowess(s) bwidth(0.5)
display _rc
capture noisily _LOWESS y x, lowess(t) bwidth(0.5)
display _rc
capture noisily _LOWESS y x if x > 10, lowess(s) bwidth(0.5)
display _rc
capture noisily _LOWESS y x in 1, lowess(s) bwidth(0.5)
display _rc

* The lowess command
quietly do fixtures/lowess_reference_values.do
lowess mpg wt, generate(sm)
assert reldif(sm, rl) < 1e-12
lowess mpg wt, gen(sm2) bwidth(0.3) mean noweight
assert reldif(sm2, rmnw) < 1e-12
describe sm sm2
capture noisily lowess mpg wt, generate(sm)
display _rc
capture noisily lowess mpg wt, bwidth(0.5)
display _rc
