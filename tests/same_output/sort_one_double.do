* a double key over more observations than the sort samples: keys in
* random order, an outlying key between the sampled ones, a key of -0 and
* missing values, many ties, keys already in order and in reverse. The
* order of every observation is saved.
clear
set seed 515
set obs 40000
generate double x = runiform()
generate long id = _n
sort x
save d1, replace
replace x = runiform()
replace x = 1e300 in 20001
replace x = -0 in 5
replace x = .a in 30001/30003
replace x = . in 7
sort x
save d2, replace
replace x = floor(runiform() * 30000)
sort x
save d3, replace
sort x, stable
save d4, replace
replace x = -x
sort x
replace x = -x
sort x
save d5, replace
sort id
sort x in 101/39000
save d6, replace
