* summarize layouts, weights, compensated sums and errors
clear
input double x y str5 s w a_rather_long_variable_name
1 2 "a" 1 5
2 4 "b" 2 6
3 . "c" 1 7
4 8 "" 3 8
end
summarize
summarize x y w, separator(2)
summarize x y, sep(0)
summarize x [aweight=w]
display r(N) " " r(sum_w) " " r(mean) " " r(Var)
summarize x [fweight=w]
display r(N) " " r(sum_w) " " r(Var)
summarize x [iweight=w]
summarize x [w=w]
summarize s
display r(N) " " r(sum_w) " " r(sum) " [" r(mean) "]"
summarize x if x == 3
display "[" r(Var) "] [" r(sd) "]"
summarize x, meanonly
display r(N) " " r(mean) " " r(min) " " r(max) " [" r(Var) "]"
* one observation in detail, and every value equal
summarize x if x == 2, detail
display "[" r(Var) "] [" r(skewness) "] " r(p1) " " r(p99)
summarize w in 1/2, detail
* the sum keeps its small terms
clear
input double v
1e16
1
-1e16
end
summarize v
assert r(sum) == 1
* weight errors are found before anything is printed, even where x is missing
clear
input x w
1 1
. -1
end
summarize x [fweight=w]
summarize x [aweight=w] if w > 0
replace w = 2.5 in 2
summarize x [fweight=w]
summarize x [iweight=w], detail
summarize x, meanonly detail
summarize x, nonsense
