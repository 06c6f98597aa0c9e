* Programs that allow factor variables get the terms as typed, expanded.
clear
set obs 6
gen grp = mod(_n,3)+1
gen sex = mod(_n,2)
gen x = _n
gen y = 2*_n
program showfv
	syntax varlist(fv) [if] [in]
	display "`varlist'|`s(fvops)'|`if'|`in'"
end
showfv i.grp x
* abbreviations are expanded; a base given once holds for the interaction
showfv ib2.gr c.x#i.grp o.y
showfv i.grp##c.x if x > 2
showfv i.grp#i.sex in 1/3
showfv i(1 3).grp ib(freq).sex ibn.grp#c.y
showfv io(2).grp
* plain lists stay plain
showfv x y
showfv x-y
* conflicts and bad names
showfv ib2.grp ib3.grp
showfv i.nosuch
* lists that do not allow factor variables still refuse them
program showplain
	syntax varlist
	display "`varlist'"
end
showplain i.grp
* no term list outlives its command
showfv i.grp##c.x
_fvisclear zero
list i.grp in 1
_fvisclear
_fvisclear other
* time-series operators need ts as well
showfv i.grp L.x
program showfvts
	syntax varlist(fv ts)
	display "`varlist'"
end
char _dta[_TStvar] x
showfvts i.grp L.x
