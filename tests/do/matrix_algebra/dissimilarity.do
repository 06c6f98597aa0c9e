* matrix dissimilarity: samples, names, options and failures (the values
* themselves are checked against R in reference_values.do).
clear
input x1 x2 x3 b1 str8 id
1 2 .5 1 "a b"
4 2 3 0 "c.d"
2 . 1 1 "e:f"
7 1 2 0 ""
3 0 4 1 "g"
end
matrix dissimilarity D = x1 x2 x3
matrix list D
matrix dissimilarity D = x1 x2 x3 if x1 > 1, names(id) L1
matrix list D
matrix dissimilarity D = x1 x2 x3, variables
matrix list D
matrix dissimilarity D = x1 x2 b1, Gower
matrix list D, format(%8.4f)
matrix dissimilarity D = x1 x2, s2d(oneminus) L2
matrix list D
matrix dissimilarity D = x1 x3, corr dissim(oneminus)
matrix list D
matrix dissimilarity D = b1 x1, Russell
matrix list D

* Failures.
matrix dissimilarity D = x1 x2, L(0.5)
matrix dissimilarity D = x1 x2, L(0)
matrix dissimilarity D = x1, correlation
matrix dissimilarity D = x1 x2, s2d(s)
matrix dissimilarity D = x1 x2, s2d(o)
matrix dissimilarity D = x1 x2, s2d(st) dissim(st)
matrix dissimilarity D = x1 x2, L1 L2
matrix dissimilarity D = x1 x2, Gower allbinary
matrix dissimilarity D = x1 x2, variables observations
matrix dissimilarity D = x1, variables
matrix dissimilarity D = x1 x2, allbinary
matrix dissimilarity D = x1 x2, proportions
matrix dissimilarity D = x1 x2, names(x1)
matrix dissimilarity D = x1 x2 in 1
matrix dissimilarity D = x1 x2 if x1 > 100
matrix list D
