* The dataset's size is the same before preserve, while a copy is kept and
* after restore, with strL values shared between cells.
clear
set obs 3
generate x = _n
generate y = -_n
generate str3 s = "abc"
generate strL t = "a long text value " + s
describe, short
preserve
capture drop nosuch
restore, preserve
describe, short
replace t = "other"
describe, short
restore
describe, short
