* _ms_at_parse: at() specifications against the coefficient names.
clear
_ms_at_parse x=1
matrix b = (1, 2, 3, 4, 5, 6)
matrix colnames b = 1b.a 2.a 3.a x z _cons
ereturn post b
* every term at its mean unless told otherwise
_ms_at_parse x=1
return list
matrix list r(at)
* repeated values are kept once; the last term changes fastest
_ms_at_parse x=(1 2 2 1) z=(5 6 7)
matrix list r(at)
_ms_at_parse (median) x (p25) z
di "`r(statlist)'"
_ms_at_parse (omean) _all
di "`r(statlist)'"
_ms_at_parse (asbal) _factors (zero) _continuous
di "`r(statlist)'"
_ms_at_parse x=generate(x+1)
di `"`r(statlist)'"'
* levels of a factor
_ms_at_parse 1.a=0.3 2.a=0.7
matrix list r(at)
_ms_at_parse 1.a=0.3 2.a=0.6
_ms_at_parse 1.a=0.3 2.a=0.6, force
matrix list r(at)
_ms_at_parse 1.a=0.3 2.a=0.698
_ms_at_parse a=(1 3)
matrix list r(at)
_ms_at_parse a=5
_ms_at_parse (base) a
matrix list r(at)
_ms_at_parse, asobserved
di "`r(statlist)'"
* errors
_ms_at_parse (p50) _factors
_ms_at_parse (asbal) _continuous
_ms_at_parse (obase) _all
_ms_at_parse (p100) x
_ms_at_parse _cons=1
_ms_at_parse w=1
_ms_at_parse 4.a=1
_ms_at_parse x=abc
_ms_at_parse x=.
_ms_at_parse x=gen (x)
_ms_at_parse a=gen(1)
_ms_at_parse x=(1
_ms_at_parse (mean x
_ms_at_parse x=1)
_ms_at_parse 2.a#c.x=1
* a model with only the constant posts nothing
matrix b = (1)
matrix colnames b = _cons
ereturn post b
_ms_at_parse x=1
return list
* a name abbreviating both a continuous and a factor variable
matrix b = (1, 2, 3, 4)
matrix colnames b = 1b.ab 2.ab abc _cons
ereturn post b
_ms_at_parse a=1
_ms_at_parse abc=1
di "`r(atvars)'"
_ms_at_parse (base) ab
matrix list r(at)
matrix b = (1, 2, 3)
matrix colnames b = 1.g 2.g _cons
ereturn post b
_ms_at_parse (base) g
* factors the results mark asbalanced keep that statistic with asobserved
matrix b = (1, 2, 3, 4)
matrix colnames b = 1b.g 2.g x _cons
ereturn post b
program define markbal, eclass
    ereturn local asbalanced "g"
end
markbal
_ms_at_parse x=1, asobserved
di "`r(statlist)'"
_ms_at_parse x=1
di "`r(statlist)'"
_ms_at_parse (p10) _all
