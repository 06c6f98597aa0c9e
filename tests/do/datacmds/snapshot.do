* snapshot: numbered copies of the data, saved, labelled, listed, restored
* and erased.
clear
set obs 2
generate x = _n
save first, replace
snapshot save
display r(snapshot)
replace x = 10
snapshot save, label("ten x")
generate y = 1
snapshot save, label(third)
snapshot list
* Erasing the highest number lets the next save take it again; a gap stays.
snapshot erase 3
snapshot save
display r(snapshot)
snapshot erase 2
snapshot save
display r(snapshot)
snapshot label 1 first one
snapshot list 1 4
* A 400-character label keeps 320.
snapshot label 4 "`=400*"a"'"
snapshot list 4
* Restoring brings back the data, their file name and changed state.
capture noisily snapshot restore 2
capture noisily snapshot restore 0
capture noisily snapshot restore x
display _rc
capture noisily snapshot restore 9
capture noisily snapshot restore 1 2
snapshot restore 1
list
display c(changed) " " c(filename)
display "$S_FN"
snapshot use 4
describe, short
capture noisily snapshot frobnicate
capture noisily snapshot erase
display _rc
capture noisily snapshot erase 1 7
snapshot list
* Erasing all makes the next snapshot number 1.
snapshot erase _all
capture noisily snapshot list 1
snapshot list
snapshot save
display r(snapshot)
