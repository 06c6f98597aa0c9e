* _exact_msa: options, notes and errors; a failure leaves the data as they were
quietly do fixtures/exact_small.do
_exact_msa y x
_exact_msa y x, f(f) condvars(z) nolog
scalar e1 = 1
_exact_msa y x, f(f) eps(e1) nolog
_exact_msa y x, f(f) eps(nosuch) nolog
_exact_msa y x, f(f) group(nosuch) nolog
_exact_msa y x, f(f) exposure(nosuch) poisson nolog
* groups must be runs: 1, 2, 1, 2, 1 is five groups
_exact_msa y x, f(f) group(g) nolog
matrix list r(gsy)
describe, short
quietly do fixtures/exact_small.do
* missing values
replace y = . in 2
_exact_msa y x, f(f) nolog
replace y = 0 in 2
replace x = . in 3
_exact_msa y x, f(f) nolog
replace x = 0 in 3
replace g = . in 4
_exact_msa y x, f(f) group(g) nolog
replace g = 2 in 4
describe, short
list
* a tiny eps is raised to the least one, the block size and hash notes
scalar e2 = 1e-20
_exact_msa y x z [fw=w], f(freq) eps(e2) blocksize(512) nolog
quietly do fixtures/exact_small.do
_exact_msa y x z [fw=w], f(freq) blocksize(1024) hashsize(3) memory(20000000)
return list
describe
* a weight beyond the factor table: C(150, y) ways for y = 0..150
clear
input y x w
1 1 150
0 0 1
end
_exact_msa y x [fw=w], f(f) nolog
sort x
assert _N == 151
forvalues k = 0(25)150 {
    assert reldif(f[`k' + 1], 2 * comb(150, `k')) < 1e-12
}
* a Poisson event total too large for the factorials
clear
input y x
100 1
71 0
end
_exact_msa y x, f(f) condcons poisson nolog
count
