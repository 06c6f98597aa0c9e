* sorts with and without ties, stable, strings, several keys; the order of
* every observation is saved, so a shifted tie-break draw shows.
clear
set seed 99
set obs 3000
generate double x = runiform()
generate int g = floor(runiform() * 40)
generate float h = floor(runiform() * 5) / 4
replace g = . in 1/10
replace g = .c in 11/15
generate str5 s = char(65 + mod(_n, 7)) + char(65 + mod(_n, 3))
generate long id = _n
sort x
save s1, replace
sort g
save s2, replace
sort x
sort g, stable
save s3, replace
sort h g
save s4, replace
sort s x
save s5, replace
sort x
sort s
save s6, replace
sort g
by g: generate long first = id[1]
sort h
save s7, replace
use s2, clear
sort x
sort g
save s8, replace
list in 1/12
