* preserve and restore: round trips, errors, restore at a level's end.
set obs 3
generate y = _n
preserve
replace y = 99
restore
display y[1], y[3], _N
restore
preserve
preserve
restore, preserve
replace y = 5
restore, preserve
display y[1]
replace y = 6
restore
display y[1]
* not keeps the changed data and allows a new preserve.
preserve
replace y = 7 in 1
restore, not
display y[1]
preserve, changed
replace y = 8 in 1
restore
display y[1]
* A program's pending preserve comes back when it ends.
program define changeit
  preserve
  replace y = 100
  set obs 10
end
changeit
display y[1], _N
* Also when it fails.
program define failit
  preserve
  replace y = 200
  replace nosuchvar = 1
end
capture failit
display y[1]
* A do-file's pending preserve comes back; an included file's stays.
do fixtures/pres.do
display y[1]
include fixtures/pres.do
display y[1]
restore
display y[1]
* The data's name and changed state come back too.
global S_FN "first.dta"
display c(changed)
preserve
global S_FN "other.dta"
replace y = 9
display c(changed), "$S_FN"
restore
display c(changed), "$S_FN"
