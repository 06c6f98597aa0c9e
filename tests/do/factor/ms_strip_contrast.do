* The coefficient-name forms of contrast stripping parse against the names
* of the estimation results, not the dataset.
clear
_ms_strip_contrast r.a
matrix b = (1, 2, 3, 4, 5, 6)
matrix colnames b = 1b.a 2.a 3.a 0b.grp 1.grp _cons
ereturn post b
_ms_strip_contrast r.a i.grp
return list
_ms_strip_contrast ib2.a gr
display r(contrast) " `r(varlist)'"
_ms_strip_contrast ar.a#i.grp
display r(contrast) " `r(varlist)'"
_ms_strip_contrast i.a, contrast
display r(contrast) " `r(varlist)'"
* _at and _predict are names of their own forms only
_at_strip_contrast r._at i.a
display r(contrast) " `r(varlist)'"
_pred_strip_contrast ar._predict
display r(contrast) " `r(varlist)'"
_ms_strip_contrast r._at
_pred_strip_contrast r._at
* the dataset does not hold these variables
_strip_contrast r.a
_ms_strip_contrast i.a#i.grp, nointeractions opt(over)
_ms_strip_contrast i.nothere
