* label: value labels (define, modify, list, dir, drop, copy), values,
* variable and dataset labels, and their errors.
set obs 3
generate x = _n
generate str3 s = "a"
label define yn 1 "yes" 2 "no" .a "n/a"
label list yn
display r(min), r(max), r(hasemiss), r(k)
* A labelled value is changed only with modify or replace.
label define yn 1 "again"
label define yn 1 "again", add
label define yn 1 "again", modify
label define yn 3 "three", add
label define yn 2 "", modify
label list yn
label define yn 1 "x", replace modify
label define zz -5 "minus five" 7 "seven"
label list zz
label define zz 9 "nine", replace
label list zz
label define bad . "dot"
label define bad 1.5 "half"
label define bad 1
label define 1bad 1 "one"
label define bad 1 "one", bogus
* dir and list of every label post r(names) and the last label's numbers.
label dir
display "`r(names)'"
label list
display r(k)
label list nosuch
label list yn nosuch
* values attaches and detaches; strings may not be labelled.
label values x yn
describe x
label values s yn
label values x yn, bogus
label values x yn, nofix extra
label values x
describe x
* Variable and dataset labels; long ones are cut to 80 characters.
label variable x "The x variable"
label variable x "A very long label that goes on and on beyond eighty characters for sure, yes it does"
describe x
label variable nosuch "x"
label variable
label variable x "a" extra
label data "My data"
describe, short
* copy
label copy yn yn2
label copy yn yn2
label copy yn yn2, replace
label copy nosuch new
label list yn2
* drop leaves the variables' value-label names alone.
label values x yn
label drop yn zz
label drop
label drop nosuch
describe x
label drop _all
label dir
label bogus
* save writes label define lines that rebuild the labels.
label define yn 1 "yes" 2 `"say "no""'
label save yn using labs
label save yn using labs
label save using labs, replace
label save nosuch using labs2
label save yn
label drop _all
do labs
label list yn
