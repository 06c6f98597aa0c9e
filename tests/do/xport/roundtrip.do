* A dataset of every storage type, with missing codes, value and variable
* labels and a date, goes out as a transport file and comes back. ref.xpt is
* the file this case wrote once, as pandas reads it in ref_pandas.txt: the
* file written now must equal it apart from its time stamps.
clear
set obs 4
generate byte b = _n
generate int i = _n * 1000 - 2500
generate long l = _n * 100000
generate float f = _n / 4
generate double d = _n * 1.5e10
generate str5 s = "ab" + string(_n)
generate strL sl = "strL value " + string(_n)
generate double when = 20000 + _n
format when %td
replace d = .a in 2
replace f = . in 3
replace b = .z in 4
replace d = -0.001 in 3
label define yesno 1 "yes" 2 "no's" .a "miss a"
label values b yesno
label variable i "an integer"
label variable sl "a strL"
fdasave out, replace
! cmp -l ref.xpt out.xpt | awk '!(($1 >= 145 && $1 <= 176) || ($1 >= 465 && $1 <= 496))' > differences.txt
fdause out
fdause out, clear
describe
list
label list
* A subset, with the SAS program beside it.
fdasave b d using sub if b < 3 | b == .z, vallabfile(both) replace
type sub.sas
fdause sub, clear
list
* Only the first member is read unless one is named.
fdause three, clear
list n
display strlen(w) " " substr(w, 2036, 10)
fdause three, clear member(ABC)
list
fdadescribe three
return list
fdadescribe three, member(last)
return list
