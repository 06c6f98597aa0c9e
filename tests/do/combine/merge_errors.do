* merge: its errors, and the master left as it was after each.
clear
input id str3 s
1 "a"
3 "c"
end
save using_s, replace
clear
input id x
3 30
1 10
end
save master, replace
program define same
  * The master as saved: two observations in their order, unsorted.
  describe, short
  list, noobs
end
* Master not sorted by the key (the internal command does not sort).
capture noisily _merge id using using_s
display _rc
same
* Using data not sorted: the internal command refuses, merge sorts a copy.
sort id
capture noisily _merge id using using_s
display _rc
merge 1:1 id using using_s
list, noobs
use master, clear
sort id
* replace without update.
capture noisily merge 1:1 id using using_s, replace
display _rc
* The _merge variable exists already.
generate _merge = 1
capture noisily merge 1:1 id using using_s
display _rc
drop _merge
* A missing file; keys missing in the using data, each named.
capture noisily merge 1:1 id using nosuchfile
display _rc
generate k2 = id
generate k3 = id
sort id k2 k3
capture noisily _merge id k2 k3 using using_s
display _rc
drop k2 k3
* A key numeric in one and string in the other.
clear
input str2 id
"1"
end
save strkey, replace
use master, clear
capture noisily merge 1:1 id using strkey
display _rc
* A common variable numeric in master and string in using: refused, then
* taken as missing with force.
clear
input id str4 x
1 "ten"
end
save strx, replace
use master, clear
capture noisily merge 1:1 id using strx
display _rc
same
merge 1:1 id using strx, force
list, noobs
* Duplicate keys where 1:1 wants them unique: nothing changes.
clear
input id y
1 5
1 6
end
save dupusing, replace
use master, clear
capture noisily merge 1:1 id using dupusing
display _rc
same
* A using file cut short in its data (the internal command reads it as it
* is): the widened type, the new variables and the labels are all undone.
clear
set obs 300
generate double x = _n + 0.5
generate str20 newstr = "a long text here"
generate id = _n
label variable newstr "brought in"
label define yes 1 "one"
label values id yes
sort id
save widen, replace
shell head -c $(( $(wc -c < widen.dta) - 3000 )) widen.dta > cut.dta
use master, clear
label variable x "master x"
sort id
capture noisily _merge id using cut
display _rc
describe
label list
same
shell rm -f cut.dta
* Finally a success for contrast: x widens to double.
use master, clear
merge 1:1 id using widen
label list
describe
