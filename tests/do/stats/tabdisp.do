* tabdisp: one, two and three classification variables, by(), options, errors
clear
input byte a byte b str6 s double v double w byte c
1 1 "x" 10.5 100 1
1 2 "y" 11 200 1
2 1 "x" 12.25 . 2
2 2 "zz" 13 400 2
. 1 "x" 99 1 1
1 1 "" 77 7 2
end
label define al 1 "alpha" 2 "beta"
label values a al
label variable w "a weight with a long label"
tabdisp a, cellvar(v)
tabdisp a, cellvar(v w) totals
tabdisp a, cellvar(v) left stubwidth(4)
tabdisp a b, cellvar(v)
tabdisp a b, cellvar(v w) missing
tabdisp a b c, cellvar(v)
tabdisp a, cellvar(v) by(c)
tabdisp s, cellvar(v)
tabdisp s, cellvar(v) concise totals
tabdisp a b, cellvar(v) center format(%9.2f)
tabdisp a b, cellvar(w) concise
* a super-column too wide for the line moves into by()
set linesize 40
tabdisp a b c, cellvar(v) cellwidth(20)
set linesize 80
tabdisp a b c s, cellvar(v)
tabdisp a, stubwidth(3) cellvar(v)
tabdisp a, cellvar(v) format(%9s)
tabdisp a
capture noisily tabdisp a if v > 1000, cellvar(v)
display _rc
tabdisp a, cellvar(v) bogus
