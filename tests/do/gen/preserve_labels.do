* restore brings back the value labels and characteristics of the data.
set obs 2
generate x = _n
label define xl 1 "one" 2 "two"
label values x xl
char x[src] typed
preserve
label drop xl
label define other 1 "uno"
char x[src]
restore
label list
char list
list
