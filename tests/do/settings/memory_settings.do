* Memory settings: the segment-size bounds, what query shows, and one bound
* for the number of observations.
set segmentsize 4g
set segmentsize 5000g
set segmentsize 512k
set niceness 11
query memory
display %12.0f c(max_N_theory)
set obs 2147483621
* With max_memory set, the bound is what fits, stated in observations.
clear
set max_memory 32m
set obs 1
generate x = 1
set obs 100000000
set obs 6291455
display _N
drop _all
set max_memory .
