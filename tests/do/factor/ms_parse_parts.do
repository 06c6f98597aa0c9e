* _ms_parse_parts takes one element apart; _msparse renders one back.
clear
_ms_parse_parts 2.a#c.x
return list
_ms_parse_parts 1b.a
return list
_ms_parse_parts eq1:oL.x
return list
_ms_parse_parts 3o.a#co.z
return list
_ms_parse_parts e.y
return list
_ms_parse_parts 1.a#
* _msparse: form and style options
_msparse eq1:2.a#c.x
return list
_msparse eq1:2.a#c.x, eq
di "`r(stripe)'"
_msparse eq1:2.a#c.x, ivar
di "`r(stripe)'"
_msparse 2.a#c.x, reallyfull
di "`r(stripe)'"
_msparse eq1:3o.a, bracket noisily
di r(omit)
_msparse eq1:3o.a, noomit
di "`r(stripe)'"
_msparse x, quote
di `"`r(stripe)'"'
_msparse x, eq ivar
_msparse x, quote bracket
_msparse f(a,b
_msparse x), eq
* _msdebug dumps the stripes of a name
matrix b = (1, 2)
matrix colnames b = x _cons
_msdebug b u
ereturn post b
_msdebug colnames E
_msdebug b x
_msdebug b
