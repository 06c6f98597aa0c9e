* _ms_chainrule: per equation (first, last, z), z the _cons that ends it or
* the first column never 0 nor missing in the sample.
clear
input x z a
1 0 1
2 1 2
3 1 2
end
matrix b = (1, 2, 3, 4, 5, 6)
matrix colnames b = e1:x e1:_cons e2:z e2:2.a e2:x e3:1.a
_ms_chainrule b
matrix list r(chainrule)
di r(any) " " r(all)
_ms_chainrule b if _n > 1
matrix list r(chainrule)
di r(any) " " r(all)
ereturn post b
_ms_chainrule b, eclass
matrix list r(chainrule)
matrix c = (1, 2)
matrix colnames c = nothere _cons
_ms_chainrule c
matrix colnames c = _cons nothere
_ms_chainrule c
_ms_chainrule
