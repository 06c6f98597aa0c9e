* _ms_means: weighted sample means of an equation's columns; omitted
* elements give 0 unless ignoreomit; fill0 places them in the whole stripe.
clear
input x z a w
1 0 1 1
2 1 2 3
3 . 2 1
4 1 3 1
end
matrix b = (1, 2, 3, 4, 5)
matrix colnames b = e1:x e1:o.z e1:_cons e2:2.a e2:1b.a
_ms_means b
matrix list r(means)
di r(N)
_ms_means b, ignoreomit
matrix list r(means)
_ms_means b [fw=w], equation(e2) fill0
matrix list r(means)
di r(N)
ereturn post b
_ms_means b if x > 1, eclass equation(#2) ignoreomit
matrix list r(means)
matrix c = (1, 2)
matrix colnames c = x nothere
_ms_means c, allownotfound
matrix list r(means)
_ms_means c
_ms_means b, eclass equation(e9)
