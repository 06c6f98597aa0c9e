* sort: ties with stable, missing values last, strings by bytes.
set obs 8
generate id = _n
generate y = 3
replace y = 1 in 2
replace y = .z in 3
replace y = . in 4
replace y = .a in 5
replace y = 1 in 6
replace y = 2 in 7
sort y, stable
display y[1], y[2], y[3], y[4], y[5], y[6], y[7], y[8]
display id[1], id[2], id[3], id[4], id[5], id[6], id[7], id[8]
* Sorting sorted data moves nothing.
sort y, stable
display id[1], id[2], id[8]
* Reverse order is reversed.
generate r = 9 - _n
sort r
display r[1], r[8], id[1]
* Two keys.
generate k = mod(_n, 2)
sort k id
display k[1], id[1], k[8], id[8]
* Strings compare bytes: uppercase before lowercase.
generate str3 s = "b"
replace s = "B" in 3
replace s = "a" in 5
sort s
display s[1], s[2], s[8]
* A range sorts only its observations.
sort id
sort r in 1/3
display r[1], r[2], r[3], id[4]
* Errors.
sort
sort nosuchvar
sort id, index(x) stable
