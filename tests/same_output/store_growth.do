* Rows that grow wider while variables are added one by one over more rows
* than one block of the store holds, with blocks of the evaluator crossing
* the blocks' ends; variables dropped in the middle, observations added and
* cut, preserve/restore and a file round trip of the grown rows.
clear
set seed 11
set obs 140001
generate double x = runiform() * 10 - 5
replace x = .b in 65536/65537
forvalues k = 1/9 {
    generate double c`k' = x * `k' + _n
}
generate str5 s = string(_n)
generate float f = x / 3 if mod(_n, 7)
generate byte b = mod(_n, 100) in 60000/131073
drop c3-c7 s
generate double g = c9 - c1 * 2 if x > 0
replace c8 = -c8 if mod(_n, 65536) < 3
set obs 140010
replace g = _n in 140002/140010
preserve
keep if mod(_n, 3) == 0
generate double h = g + f
save kept, replace
restore
generate double k = abs(c9) + floor(f)
save grown, replace
use grown, clear
generate double m = k / x
summarize
describe, short
