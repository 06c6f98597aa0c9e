* save and use: a round trip, the confirmations and the refusals
* nothing to save
save e
save e, emptyok
use e
display c(k) " " _N
set obs 4
gen byte b = _n
gen int i = -_n
gen long l = 100000*_n
gen float f = _n/4
gen double d = 1/3*_n
gen str5 s = "abc"
replace d = .a in 2
replace b = .z in 3
* no file name
save
save a
* an existing file needs replace
save a
save a, replace
* unchanged data need no clear
use a
sa a, dtaformat(119) replace
save a, dtaformat(117) replace foo
gen z = 1
use a
use nothere, clear
use a, clear
display b[1] " " i[2] " " l[3] " " f[4] " " d[4] " " s[1] " " d[2] " " b[3]
display "`c(changed)'"
* a comma alone saves to the file last used
save, replace
save b, dtaformat(116) nolabel
use b, clear
display b[3] " " d[2] " " _N
save c, dtaformat(117)
use c.dta, replace
display l[4]
save d, dtaformat(115)
use d, clear
display i[4] " " f[2] " " s[3] " " b[3]
save d, dtaformat(114) replace
shell rm -f a.dta b.dta c.dta d.dta e.dta
