* clear empties the data and the value labels; clear all does too.
set obs 3
generate x = _n
label define yn 0 "no" 1 "yes"
label values x yn
clear
describe
label list
set obs 2
generate y = 1
clear all
describe
clear nonsense
