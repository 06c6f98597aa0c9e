* encode: codes in sorted text order, label(), noextend; decode back.
set obs 6
generate str5 s = "b"
replace s = "a" in 2
replace s = "c" in 3
replace s = "" in 4
replace s = "a" in 5
label variable s "Source"
encode s, generate(n)
describe n
label list n
display n[1], n[2], n[3], n[4], n[5], n[6]
* Existing codes are kept and new texts appended.
label define L 5 "b"
encode s, gen(m) label(L)
label list L
display m[1], m[2], m[3]
* noextend lists what the label lacks and leaves it alone.
label define K 1 "a"
encode s, gen(k) label(K) noextend
label list K
* if and in give missing outside.
encode s if s != "a", gen(q)
display q[1], q[2]
encode s in 1/2, gen(r)
display r[1], r[2], r[3]
* A longest text of 20 bytes gives %20.0g.
generate str20 t = "abcdefghijklmnopqrst"
encode t, gen(tt)
describe tt
* Errors.
encode s, gen(k) noextend
encode s n, gen(z)
encode n, gen(z)
encode s
encode s, gen(n)
* decode
decode n, generate(back)
describe back
display back[1] "|" back[4] "|" back[6]
decode n, gen(short) maxlength(0)
decode n, gen(short) maxl(1)
display short[1]
decode n if n != 1, gen(part)
display part[2] "|" part[1]
decode s, gen(z)
generate y = 1
decode y, gen(z)
label values y nolab
decode y, gen(z)
decode n, gen(back)
decode n
decode n, gen(z) bogus
