* _pctile: the default, altdef and weighted definitions against R's
* quantile types 2 and 6 (fixtures/make_pctile_reference.R), then the
* small cases worked by hand and the errors.
quietly do fixtures/pctile_reference.do
program define against
  args expected
  local i 0
  foreach p of global points {
    local ++i
    assert reldif(r(r`i'), ${`expected'`i'}) < 1e-14
  }
  display "`expected': `i' points agree"
end
_pctile x, p($points)
against def
_pctile x, p($points) altdef
against alt
_pctile x [fw=w], p($points)
against fw
* Medians of 1 2 3 4 and of 1 2 3; a single observation; quartiles.
clear
input x w
1 1
2 1
3 1
4 1
end
foreach opt in "" altdef {
  _pctile x, p(50) `opt'
  display "1-4 `opt': " r(r1)
  _pctile x in 1/3, p(50) `opt'
  display "1-3 `opt': " r(r1)
  _pctile x in 2, p(1 50 99) `opt'
  display "one `opt': " r(r1) " " r(r2) " " r(r3)
}
_pctile x [fw=w], p(50)
display "fw: " r(r1)
_pctile x, nquantiles(4)
display r(r1) " " r(r2) " " r(r3) " [" r(r4) "]"
_pctile x, p(50 50)
display r(r1) " " r(r2)
* Zero and missing weights skip their observation; a negative one fails
* even where the value is missing.
replace w = 0 in 4
_pctile x [aw=w], p(50)
display r(r1)
replace w = . in 4
_pctile x [aw=w], p(50)
display r(r1)
replace x = . in 4
replace w = -1 in 4
capture noisily _pctile x [aw=w], p(50)
display _rc
capture noisily _pctile x [fw=w], p(50)
display _rc
replace w = 1.5 in 4
capture noisily _pctile x [fw=w], p(50)
display _rc
* More than 20 points.
_pctile x in 1/3, nquantiles(30)
display r(r21) " " r(r29)
* Only missing values, or a string variable: no observations, no results.
_pctile x in 4
display "[" r(r1) "]"
generate str1 s = "a"
_pctile s
* Errors.
foreach bad in "p(0)" "p(100)" "p(50 40)" "nq(1)" "nq(1002)" "p(50) nq(4)" {
  capture noisily _pctile x, `bad'
  display _rc
}
capture noisily _pctile x [aw=w], p(50) altdef
display _rc
capture noisily _pctile x w, p(50)
display _rc
* pctile and xtile: the quartiles of 1..5 are 2, 3 and 4; xtile puts each
* value in its group (a value equal to a cut point stays below it).
clear
input x
5
1
4
2
3
.
end
pctile p = x, nq(4)
xtile g = x, nq(4)
list
pctile q = x * 2 if x > 1, nq(3) altdef
list q in 1/3
