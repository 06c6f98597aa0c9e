* A small dataset typed in, labelled, saved and used again lists the same.
input str8 name age sex
"Ann" 34 1
"Bob" 27 0
"Cy" . 1
end
label define sexlbl 0 "male" 1 "female"
label values sex sexlbl
label variable age "age in years"
label data "three people"
list
save people
use people, clear
list
describe
