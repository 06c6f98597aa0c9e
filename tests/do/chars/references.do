* `owner[name]' references and characteristics dropped with their variable
set obs 1
generate price = 1
generate weight = 2
char _dta[x] dataset text
char price[unit] dollars
display "[`_dta[x]']"
display "[`_dta[ x ]']"
display "[`price[unit]']"
display "[`price[none]']"
display "[`_dta[X]']"
display "[`nosuch[unit]']"
display "[`_dta[x']"
local u `price[unit]' per unit
display "`u'"
char weight[unit] pounds
drop price
char list
display "[`price[unit]']"
display "[`weight[unit]']"
generate price = 3
display "[`price[unit]']"
* a nested reference names the characteristic; keep drops the others' too
generate c = 1
char c[unit] feet
local which unit
display "[`weight[`which']']"
keep weight
char list
