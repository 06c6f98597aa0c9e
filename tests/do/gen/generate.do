* generate: missing counts, type words, string widths, errors.
set obs 20
generate y = 1 in 5/10
display y[4], y[5], y[10], y[11]
* A value the byte type cannot hold is stored as . and not counted.
generate byte b = 1000
display b[1], b[20]
* An if condition that evaluates to missing counts as true.
generate c = 7 if .
display c[1]
generate d = 2 if _n > 15
display d[15], d[16]
* String expressions: a bare name grows to fit, str grows, str3 cuts.
generate s = "ab" + "cd" if _n == 2
display "[" s[1] "] [" s[2] "]"
generate str t = "x" + "yz"*_n
display t[3]
generate str3 u = "abcdef"
* Past 2045 bytes the growing width becomes strL.
generate str v = "b"*(_n*1000)
display v[3] == "b"*3000, v[1] == "b"*1000, v[2] == "b"
display u[1]
* Errors: both positions, an unknown target, type mismatches, no name.
generate q = 1, before(y) after(y)
generate q = 1, after(nosuchvar)
generate str5 q = 1
generate double q = "a"
generate y = 2
generate = 2
display _N
