* Single linkage through the pointer-form kernel: points on a line at
* 0, 1, 3, 7, 8 (merges at 1, 1, 2, 4), L2 and L2squared give one order with
* heights that are square roots of each other.
clear
input double p
0
1
3
7
8
end
_cluster p, L2 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
describe id ord hgt pi lam
drop id ord hgt pi lam
_cluster p, L2squared single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
drop id ord hgt pi lam
* if and in pick the objects; one object is its own order
_cluster p if p > 0 in 1/4, L1 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
drop id ord hgt pi lam
_cluster p in 3, L1 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
drop id ord hgt pi lam

* A similarity measure reports similarities: Jaccard on binary rows, two
* all-zero rows being identical (1).
clear
input a b c
0 0 0
1 1 0
0 0 0
1 0 1
end
_cluster a b c, Jaccard single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
drop id ord hgt pi lam
* Gower: a is binary, x a range-4 variable, z constant (adds nothing)
clear
input a x z
0 0 5
1 4 5
0 1 5
end
_cluster a x z, Gower single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
list
drop id ord hgt pi lam

* failures leave no new variables behind
_cluster a x, L2 single ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
_cluster a x, L2 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi)
_cluster a x, L2 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam) extra
_cluster a x, L2 single idv(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
_cluster a x if a > 5, L2 single idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
_cluster a x, L2 single idvar(a) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)
describe, short
* forcelinkclus still reaches the general kernel
_cluster a x, L2 single forcelinkclus idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)
list
