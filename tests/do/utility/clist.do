* clist: plain columns, and one block per observation when too wide.
set obs 3
generate id = _n
generate float f = _n / 3
generate str20 s = "abcdefghijklmnopqrst" in 1
replace s = "short" in 2
label define yn 1 "yes" 2 "no, a long label text"
label values id yn
clist
clist, noobs noheader
clist id s if id > 1
clist in 2/3, doublespace
clist, display
clist id, nolabel display noheader
generate str60 wide1 = "w"
generate str30 wide2 = "x"
clist in 1
clist in 1, nodisplay noobs
format id %5.0g
clist id f
clist, bogus
