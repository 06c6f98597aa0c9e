* replace: change counts, promotion and its messages, strings.
set obs 5
generate int z = _n
replace z = 40000 in 3
display z[3]
replace z = z
generate int w = _n
replace w = 40000 in 2, nopromote
display w[2]
generate byte b = 1
replace b = 2.5 in 1
display b[1]
generate byte c = 1
replace c = 2.5 in 1, nopromote
display c[1]
generate long l = 1
replace l = 2.5 in 1
display l[1]
* float is never promoted; a value that rounds to the stored float is no change.
generate float f = 1
replace f = 16777217 in 1
replace f = 1.00000001
* . to .a is a change to missing, . to . is not.
generate m = .
replace m = .a in 1
replace m = . in 2
* An if condition that is missing passes.
replace m = 3 if .
* Strings widen to fit.
generate str5 s = "abc"
replace s = "abcdefghij" in 2
display s[2]
replace s = "a"*3000 in 3
display s[3] == "a"*3000, s[2]
generate strL t = "abc"
replace t = "abcd" in 2
display t[1], t[2]
replace s = 1
replace z = "a"
replace z w = 1
