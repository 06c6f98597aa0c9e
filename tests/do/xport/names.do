* Transport names: 8 lower-case bytes made unique, reserved names replaced,
* value-label names without trailing digits and never a SAS format name.
clear
set obs 2
generate income_2019 = _n
generate income_2020 = 2 * _n
generate Price = 3
generate _n_ = 1
generate _N_ = 2
label define lab1 1 "one"
label define lab2 1 "uno"
label define date 1 "d"
label define best 2 "b"
label define averylongname 1 "long"
label values income_2019 lab1
label values income_2020 lab2
label values Price date
label values _n_ best
label values _N_ averylongname
fdasave names, replace
fdasave names, replace rename
fdause names, clear
describe
label list
* Unused or missing labels, and the value-label file choices.
clear
set obs 1
generate x = 1
label values x nolabel
fdasave nolab, replace
fdasave nolab, replace vallabfile(none)
fdause nolab, clear novallabels
describe
fdasave nolab, replace vallabfile(bogus)
