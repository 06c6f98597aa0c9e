* Larger sorts checked observation by observation: two keys with stable ties,
* a string key of growing width; the largest out-of-order flag must be 0.
set obs 20000
generate double x = mod(_n * 7919, 10007)
generate int g = mod(_n, 7)
generate str s = "k" + "Ab"*mod(_n, 13)
generate id = _n
sort g x, stable
generate bad = (g < g[_n-1]) | (g == g[_n-1] & x < x[_n-1]) | (g == g[_n-1] & x == x[_n-1] & id < id[_n-1]) if _n > 1
replace bad = 0 in 1
sort bad
display bad[_N]
sort s x
generate bad2 = (s < s[_n-1]) | (s == s[_n-1] & x < x[_n-1]) if _n > 1
sort bad2
display bad2[1], bad2[_N-1]
