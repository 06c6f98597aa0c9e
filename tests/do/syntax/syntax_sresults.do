* syntax posts s(tsops) when the list has time-series operators, and a
* varlist that allows them clears the s() results left from before.
clear
set obs 4
gen t = _n
gen x = _n * 2
sort t
char _dta[_TStvar] t
program define tsprog, sclass
	syntax varlist(ts)
	di "[`varlist'] [`s(tsops)']"
end
program define plain, sclass
	syntax varlist
	di "[`varlist'] [`s(tsops)'] [`s(keep)']"
end
program define leave, sclass
	sreturn local keep "kept"
end
tsprog L.x
sreturn list
leave
tsprog x
sreturn list
leave
plain x
