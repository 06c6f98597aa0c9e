* What fdasave refuses before writing, and what fdause and fdadescribe
* refuse in a file.
clear
fdasave empty
set obs 2
generate str4 s = "ab "
generate double big = 1e100
replace big = 1 in 2
generate str201 wide = "w"
fdasave bad, replace
drop wide
fdasave bad, replace
replace big = 1 in 1
fdasave bad, replace
replace s = "ab"
fdasave bad if s == "zz", replace
fdasave bad, replace
fdasave bad
* A blank last observation of an all-string dataset.
clear
set obs 2
generate str3 a = "x" in 1
fdasave blanky, replace
fdause blanky, clear
list
* Hand-made files.
fdause nosuchfile, clear
fdause not_xpt, clear
describe
fdause bad_type, clear
fdause bad_numlen, clear
fdause bad_count, clear
fdause bad_nodesc, clear
fdause short, clear
fdause three, clear member(toolongname)
fdause three, clear member(nope)
fdadescribe not_xpt
fdadescribe three, member(nope)
fdadescribe huge_width
fdause huge_width, clear
describe
fdause blanklast, clear
list
* Every format class, short numbers and the missing-value markers.
fdause kinds, clear
describe
list
format dt %20.0f
list dt
fdadescribe kinds
