* the time-series settings are read from the _dta characteristics
set obs 4
generate t = _n
generate x = _n * 10
generate y = L.x
char _dta[_TStvar] t
generate y = L.x
sort t
generate y = L.x
list
char _dta[_TSdelta] abc
generate z = L.x
char _dta[_TSdelta] 2
generate z = L.x
list
