* matrix accum: cross products over the sample without missing values, the
* constant last; frequency weights count, analytic weights are scaled to
* mean 1; deviations from the means.
clear
input x y w
1 2 1
2 5 2
3 4 1
4 . 1
5 9 3
end
matrix accum A = x y
matrix list A
matrix accum A = x y [fw=w]
matrix list A
matrix accum A = x y [aw=w], nocons
matrix list A
matrix accum A = x y, dev nocons
matrix list A
matrix accum A = x y if x > 10
di r(N)
matrix accum A = x nothere
matrix accum A = x, bogus
