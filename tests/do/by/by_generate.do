* Commands that change data under by: no headers, one report.
input x g
1 1
2 1
-3 1
4 2
-5 2
6 3
end
sort g
by g: generate n = _n
by g: generate N = _N
by g: replace x = x * 10 if _n == 1
list
by g: drop if x < 0
list
by g: keep if _n == 1
list
