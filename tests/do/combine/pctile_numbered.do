* _pctile's first 20 results also go to the numbered results; later ones
* only to r(), and an empty sample leaves the numbered results cleared.
clear
set obs 50
gen x = mod(_n * 37, 101)
_pctile x, nquantiles(23)
forvalues i = 1/20 {
  assert _result(`i') == r(r`i') & r(r`i') < .
}
display r(r21) " " r(r22) " " _result(21)
summarize x
_pctile x if x > 1000, p(50)
display _result(1) " " _result(3)
