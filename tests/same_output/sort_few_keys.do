* sorts on keys with few distinct values (ties ranked through a table of
* the values) and with many, at the table's limit and past it; ranges
* that do not start at the first observation; wide rows; stable. The order of
* every observation is saved.
clear
set seed 4242
set obs 20000
generate long id = _n
generate double z = mod(_n, 3) - 1
generate double a = mod(_n * 7919, 4096)
generate double b = mod(_n * 7919, 4097) + runiform() * (_n > 19000)
generate byte c = floor(runiform() * 3)
replace c = .b if mod(_n, 11) == 0
sort z
save f1, replace
sort a
save f2, replace
sort b
save f3, replace
sort c
save f4, replace
sort a in 5001/15000
save f5, replace
sort c in 2/20000
save f6, replace
* double keys with ties kept in observation order, and with missing codes
replace a = . if mod(_n, 13) == 0
replace a = .z if mod(_n, 17) == 0
sort b, stable
save f9, replace
sort a, stable
save f10, replace
sort a in 3/19998
save f11, replace
generate str40 wide = string(id)
sort z
save f7, replace
keep in 1/300
sort a
save f8, replace
list id z a c in 1/8
