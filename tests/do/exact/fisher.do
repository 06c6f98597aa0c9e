* Fisher's exact test of tabulate against reference values
* (fixtures/make_fisher_reference.R), two-sided for every table, one-sided
* for 2 x 2 ones
quietly do fixtures/fisher_ncases.do
forvalues k = 1/$fisher_ncases {
    quietly do fixtures/fisher_case`k'.do
    quietly tabulate a b [fweight=n], exact nolog
    display "case `k': " r(p_exact)
    assert reldif(r(p_exact), $ref_p) < 1e-9
    if r(r) == 2 & r(c) == 2 {
        assert reldif(r(p1_exact), $ref_p1) < 1e-9
    }
}

* rows and columns in another order, and the transposed table, give the same p
quietly do fixtures/fisher_case8.do
replace a = 4 - a
replace b = mod(b, 5) + 1
quietly tabulate a b [fweight=n], exact nolog
assert reldif(r(p_exact), $ref_p) < 1e-12
quietly tabulate b a [fweight=n], exact nolog
assert reldif(r(p_exact), $ref_p) < 1e-12

* the stages are shown unless nolog; exact(#) sizes the work storage
quietly do fixtures/fisher_case5.do
tabulate a b [fweight=n], exact(3)
quietly do fixtures/fisher_case8.do
tabulate a b [fweight=n], exact

* too many rows or columns
clear
set obs 42
generate a = mod(_n, 21)
generate b = mod(_n, 3)
capture noisily tabulate a b, exact
assert _rc == 149
* 21 columns are already too many for the table itself
capture noisily tabulate b a, exact
assert _rc == 134
capture noisily tabulate b a, exact(1001)
assert _rc == 198
