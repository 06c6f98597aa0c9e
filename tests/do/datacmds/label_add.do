* Entries added one command at a time read back whole everywhere.
clear
set obs 3
generate x = _n
label define grow 1 "one"
label values x grow
forvalues i = 2/6 {
  label define grow `i' "text number `i'", add
}
label list grow
label define grow 7 "seven" 8 "eight", add
label define grow 8 "again", add
label define grow 0 "zero", add
label define grow 10 "ten", add
label list grow
describe x
label copy grow other
label define grow 11 "eleven", add
label define other 12 "twelve", add
label define grow 12 "twelve also", add
label list
preserve
label define grow 13 "thirteen", add
restore
label list grow
label define grow 13 "thirteen", add
save lab, replace
label define grow 14 "fourteen", add
use lab, clear
label list grow
label define grow 14 "fourteen", add
label define grow 15 "fifteen", add
label define grow 3 "three", modify
label define grow 16 "sixteen", add
label drop grow
label define grow 1 "new", add
label list grow
label define grow .a "missing a", add
label define grow .b "missing b", add
label define grow 2 "two", add
label list grow
