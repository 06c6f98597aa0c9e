* The parse forms of programs: nesting and "/" (anova lists) and latent names.
clear
set obs 6
gen a = mod(_n,3)+1
gen b = mod(_n,2)
gen x = _n
gen id = _n
gen school = mod(_n,2)
_anovaparse a b a#b / x, noisily
return list
_anovaparse a b|a, noisily
_anovaparse a/b, noisily
capture noisily fvexpand a / b
capture noisily fvexpand a|b
capture noisily _fvparse a@b
_lvset
_lvparse x Eta L[id>school] M[school<id], noisily
return list
_lvlist
display "`r(varlist)'"
capture noisily _lvparse eta
capture noisily _lvparse L[id>school<id]
capture noisily _lvparse L[]
capture noisily _lvparse L[id
capture noisily _lvparse L.Eta
capture noisily _lvparse _cons[id]
_lvset F1 F2
_lvparse F1 x
display "`r(varlist)' `r(k_Lterms)'"
