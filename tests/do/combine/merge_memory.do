* A merge that runs out of memory part way, after it has widened a variable
* and updated master values in place, leaves the master as it was.
set segmentsize 1m
clear
set obs 200000
generate long id = _n
generate double v = 7
sort id
save big, replace
clear
set max_memory 5m
set obs 2
generate long id = _n
generate byte v = cond(_n == 1, ., 5)
label variable v "master v"
sort id
save small, replace
capture noisily _merge id using big, update replace
display _rc
describe
list
* With room enough the same merge updates both observations.
clear
set max_memory 64m
use small
_merge id using big, update replace
describe, short
list in 1/3
