* Contrast operators and base specifications stripped from a varlist.
clear
set obs 6
gen a = mod(_n,3)+1
gen b = mod(_n,2)
gen x = _n
gen t = _n
_strip_contrast r.a x
return list
_strip_contrast ib2.a i.b
display r(contrast) " `r(varlist)'"
_strip_contrast i.a x
display r(contrast) " `r(varlist)'"
_strip_contrast i.a x, contrast
display r(contrast) " `r(varlist)'"
_strip_contrast ib2.a ar.b
display r(contrast) " `r(varlist)'"
_strip_contrast r.a#i.b
display r(contrast) " `r(varlist)'"
_strip_contrast r(1 2).a
display r(contrast) " `r(varlist)'"
* option checks
_strip_contrast L.x, notsops opt(at)
_strip_contrast i.a#i.b, nointeractions
_strip_contrast i.a#i.b, nointeractions opt(over)
