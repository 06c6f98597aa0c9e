* sortpreserve programs give the data back in the order they got them
clear
set obs 4
gen x = 5 - _n
gen y = _n
sort y
program define shuffle, sortpreserve
  sort x
  list, noobs
  di ("`sortindex'" != "")
end
shuffle
list, noobs
local s : sortedby
di "[`s']"
program define shufflefail, sortpreserve
  sort x
  error 198
end
capture shufflefail
list, noobs
describe, short
