* Gauss-Hermite points into existing variables
clear
set obs 14
generate double a = -1
generate double w = -1
_GetQuad, avar(a) wvar(w)
list a w in 1/14, noobs
* the weights of the default 12-point rule sum to sqrt(pi)
quietly summarize w in 1/12
display %18.15f r(sum) "  " %18.15f sqrt(_pi)
* a 3-point rule: +-sqrt(1.5) and 0, the rows after 3 untouched
_GetQuad, avar(a) wvar(w) quad(3)
list a w in 1/5, noobs
* exactly the number of observations is accepted, one more is not
_GetQuad, avar(a) wvar(w) quad(14)
display %18.15f a[1] "  " %18.15f a[14]
_GetQuad, avar(a) wvar(w) quad(15)
* at most 195 points, however many observations
set obs 200
_GetQuad, avar(a) wvar(w) quad(196)
_GetQuad, avar(a) wvar(w) quad(195)
display %18.15f a[98] "  " %18.15f a[1]
_GetQuad, avar(a) wvar(w) q(201)
* no points: nothing written
replace a = 9 in 1
_GetQuad, avar(a) wvar(w) quad(0)
display a[1]
* avar and wvar must each name one variable
_GetQuad, wvar(w)
_GetQuad, avar(a w) wvar(w)
_GetQuad, avar(a)
_GetQuad, avar(a) wvar(nosuch)
_GetQuad, avar(a) wvar(w) quad(2.5)
_GetQuad, avar(a) wvar(w) bogus
* it never creates the variables
_GetQuad, avar(newa) wvar(w)
