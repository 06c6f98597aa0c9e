* variable and value-label properties, sort order, new names
clear
set obs 3
gen str10 s = "a"
gen x = _n
gen y = 1
label define yn 1 "yes" 2 "no   " 3 "a very long label" 4 "señor"
label values x yn
label var x "the x"
format x %5.2f
label data "my data"
local a : type s
di "[`a']"
local a : t x
di "[`a']"
local a : format x
di "[`a']"
local a : value label x
di "[`a']"
local a : value label s
di "[`a']"
local a : variable label x
di "[`a']"
local a : variable label y
di "[`a']"
local a : type nosuch
local a : value nolabel x
local a : type x y
local a : data label
di "[`a']"
local a : label yn 2
di "[`a']"
local a : label (x) 3 5
di "[`a']"
local a : label (x) 3 5, byte
di "[`a']"
local a : label yn 4 3
di "[`a']"
local a : label yn 4 3, byte
di "[`a']"
local a : label yn 9
di "[`a']"
local a : label yn 9, strict
di "[`a']"
local a : label (s) 3
di "[`a']"
local a : label (s) 3, strict
di "[`a']"
local a : label nolab 1
di "[`a']"
local a : label yn maxlength
di "[`a']"
local a : label yn maxlength, byte
di "[`a']"
local a : label nolab maxlength
di "[`a']"
local a : label yn abc
local a : label yn 1, byte dcolumn
local a : sortedby
di "[`a']"
sort x s
local a : sortedby
di "[`a']"
local a : permname z
di "[`a']"
local a : permname x
di "[`a']"
gen x1 = 1
local a : permname x
di "[`a']"
gen abcdefgh = 1
local a : permname abcdefghij, length(8)
di "[`a']"
local a : permname abcdefgh, length(4)
