* _estimates hold, unhold, dir, drop and clear
_estimates hold E1
_estimates hold E1, nullok
_estimates hold E1, nullok
_estimates hold E2, nullok varname(mark2) estimates
_estimates hold E3, nullok copy
_estimates dir
di "`r(names)' | `r(varnames)'"
_estimates dir, estimates
_estimates unhold E1
_estimates unhold E1
_estimates unhold E2, not
_estimates drop E2 E9
_estimates drop E2 E3
_estimates dir
_estimates hold
_estimates clear extra
_estimates bogus
* slots: 300 ordinary holds, then only the system slot
forvalues i = 1/300 {
  _estimates hold S`i', nullok
}
_estimates hold S301, nullok
_estimates hold S301, nullok estsystem
_estimates clear
_estimates dir
* a restore hold comes back when its program ends, even after an error;
* a second one in the same level is refused
program define autohold
  _estimates hold P, nullok restore
  _estimates hold Q, nullok restore
end
capture noisily autohold
_estimates dir
program define autokeep
  _estimates hold P, nullok restore
  _estimates unhold P, not
end
autokeep
_estimates dir
program define temphold
  tempname t
  _estimates hold `t', nullok
  _estimates dir
end
temphold
_estimates dir
