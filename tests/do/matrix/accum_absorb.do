* matrix accum, absorb(): cross products of deviations from each group's
* weighted means, groups counted in r(k_absorb); the constant row keeps
* the plain sums. Groups need not be sorted; string keys compare bytewise
* and large integer keys that differ stay apart.
clear
input g x y w str2 s double big
2 1 2 1 "a"  16777217
1 2 5 2 "a " 16777217
2 3 4 1 "a"  16777216
1 5 9 3 "a " 16777216
3 4 1 1 "b"  16777218
2 6 7 2 "a"  16777217
end
matrix accum A = x y, absorb(g)
matrix list A
di r(N) " " r(k_absorb)
matrix accum A = x y [fw=w], absorb(g) nocons
matrix list A
matrix accum A = x y [aw=w], absorb(s) nocons
matrix list A
di r(k_absorb)
gen strL t = s
matrix accum B = x y [aw=w], absorb(t) nocons
di mreldif(A, B) " " r(k_absorb)
matrix accum A = x y, absorb(big) nocons
matrix list A
di r(k_absorb)
* One group: the deviations about the overall means.
gen one = 1
matrix accum A = x y, absorb(one) nocons
matrix accum D = x y, deviations nocons
di mreldif(A, D)
* Every observation its own group: all within products are 0.
gen id = _n
matrix accum A = x y, absorb(id) nocons
matrix list A
di r(k_absorb)
matrix accum A = x y if g == 9, absorb(g)
matrix accum A = x y, absorb(nothere)
matrix accum A = x y, absorb(g x)
