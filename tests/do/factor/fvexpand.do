* Expansion of factor-variable varlists into columns.
clear
set obs 12
gen grp = mod(_n,3)+1
gen sex = mod(_n,2)
gen x = _n
gen z = 2*_n
* i., c. and the default base
fvexpand i.grp c.x
display "`r(varlist)'|`r(fvops)'|`r(tsops)'"
* plain variables are no factor-variable notation
fvexpand x z
display "`r(varlist)'|`r(fvops)'"
* base by value, position, first, last and none
fvexpand ib2.grp
display "`r(varlist)'"
fvexpand ib(#3).grp
display "`r(varlist)'"
fvexpand ib(first).grp
display "`r(varlist)'"
fvexpand ib(last).grp
display "`r(varlist)'"
fvexpand ibn.grp
display "`r(varlist)'"
* the most frequent level wins, the earlier one on ties
replace grp = 3 in 1
fvexpand ib(freq).grp
display "`r(varlist)'"
replace grp = 2 in 1
* single levels, level lists and omitted simple variables
fvexpand 2.grp 1b.sex
display "`r(varlist)'"
fvexpand i(1 3).grp o.x
display "`r(varlist)'"
fvexpand io(2).grp
display "`r(varlist)'"
* a group shares the prefix
fvexpand i.(grp sex)
display "`r(varlist)'"
* interactions: #, ## and continuous members
fvexpand i.grp#i.sex
display "`r(varlist)'"
fvexpand i.grp##i.sex
display "`r(varlist)'"
fvexpand grp#c.x
display "`r(varlist)'"
fvexpand i.sex##c.x
display "`r(varlist)'"
fvexpand c.x#c.z
display "`r(varlist)'"
* a##b##c: main effects, two-way and three-way terms in order
gen t = mod(_n,2)+5
fvexpand sex##t##grp
display "`r(varlist)'"
* empty cells are omitted
fvexpand i.sex#i.x if x <= 2
display "`r(varlist)'"
* levels come from the sample only
fvexpand i.grp if grp > 1
display "`r(varlist)'"
fvexpand i.grp in 1/2
display "`r(varlist)'"
* levels above 2^24 stay distinct
gen double big = 16777216 + mod(_n,2)
fvexpand i.big
display "`r(varlist)'"
* missing values are passed over
replace sex = . in 1
fvexpand i.sex
display "`r(varlist)'"
* errors
gen half = x/2
fvexpand i.half
gen neg = -x
fvexpand i.neg
fvexpand ib7.grp
fvexpand ib(#0).grp
fvexpand ib(#4).grp
fvexpand ib2.grp ib3.grp
fvexpand i.grp#i.grp
gen str5 s = "a"
fvexpand i.s
fvexpand i.nosuch
fvexpand c.x#i.grp, noisily
* an interaction grid larger than maxvar
clear
set obs 100
gen a = _n
gen b = _n
fvexpand i.a#i.b
* malformed lists
clear
set obs 6
gen grp = mod(_n,3)+1
gen sex = mod(_n,2)
gen x = _n
fvexpand i.
fvexpand i.grp#
fvexpand i.(grp sex
fvexpand /x
fvexpand iD.grp
* groups and blanks inside interactions, repeated continuous members
fvexpand i.(grp sex)#c.x
display "`r(varlist)'"
fvexpand i.grp # i.sex
display "`r(varlist)'"
fvexpand c.x##c.x
display "`r(varlist)'"
* time-series operators on continuous variables
fvexpand L.x D.x
display "`r(varlist)'|`r(fvops)'|`r(tsops)'"
* an empty sample gives no columns, and a base value that is no level
fvexpand i.grp#i.sex if 0
display "[`r(varlist)']"
fvexpand ib2.grp if 0
* the _fv_base characteristic gives the base when the list gives none
clear
set obs 6
gen grp = mod(_n,3)+1
char grp[_fv_base] last
fvexpand i.grp
display "`r(varlist)'"
fvexpand ib1.grp
display "`r(varlist)'"
char grp[_fv_base] 2
fvexpand i.grp
display "`r(varlist)'"
char grp[_fv_base] fre
fvexpand i.grp
display "`r(varlist)'"
char grp[_fv_base] n
fvexpand i.grp
display "`r(varlist)'"
char grp[_fv_base] 2.5
fvexpand i.grp
display "`r(varlist)'"
* an empty group names nothing
fvexpand i.()
* an operator numlist gives one term per operator
gen x = _n
fvexpand L(1/3).x i.grp#c.L(0/1).x
display "`r(varlist)'"
