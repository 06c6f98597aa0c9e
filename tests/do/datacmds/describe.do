* describe of the empty dataset and of a small one, and its options.
describe
display r(N), r(k), r(changed)
set obs 3
generate x = _n
generate str12 name = "ab"
generate double longervariablename = 1
generate int n = 2
format x %10.3e
format longervariablename %tcDD_Mon_CCYY
format n %12.2fc
describe
display r(N), r(k), r(width), r(N_max), r(changed)
describe x n
describe, short
describe, numbers
describe, fullnames
describe, detail
describe, varlist
display "`r(varlist)'"
describe, numbers fullnames
describe, bogus
describe nosuch
* The file form reads a saved dataset's header and descriptors (the
* fixture descfile.dta: x float labelled yn, name str12, longer double,
* sorted by x).
describe using descfile
display r(N), r(k), r(width)
describe x using descfile
describe l* using descfile, short
describe using descfile, varlist nodate
display "`r(varlist)' | `r(sortlist)'"
describe nosuch using descfile
describe q* using descfile
describe n~ using descfile
describe using nofile
