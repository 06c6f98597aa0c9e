* _return hold, restore, drop and dir
clear
set obs 3
gen x = 1
count
_return hold A
di "[`r(N)']"
_return hold A
_return restore A, hold
di "[`r(N)']"
_return res A
di "[`r(N)']"
_return restore A
_return hol A
_return hold 1bad
_return hold B extra
_return
forvalues i = 1/10 {
  _return hold H`i'
}
_return hold H11
_return drop H3
_return hold H11
_return dir
_return drop nosuch
_return drop _all
_return dir
* a hold under a temporary name goes with its program
program define holdtemp
  tempname t
  _return hold `t'
  _return dir
end
holdtemp
_return dir
