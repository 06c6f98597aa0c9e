* Missing values of a by variable are groups of their own; value labels
* show in the header; an empty dataset runs no group.
input g x
1 1
. 2
.a 3
. 4
1 5
end
bysort g: count
label define gl 1 "one"
label values g gl
by g: count
drop _all
input g
end
by g: count
