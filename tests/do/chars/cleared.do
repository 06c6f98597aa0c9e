* Characteristics are read by `: char' and go when the dataset is cleared.
set obs 1
generate x = 1
char x[note] hello
char _dta[src] made here
local c : char x[note]
display "`c'"
local d : char _dta[]
display "`d'"
drop _all
char list
local d : char _dta[]
display "[`d']"
