* A condition that cannot be evaluated (here a simulated memory failure at
* the fifth evaluation) fails the command: nothing is kept or dropped on a
* guess.
set obs 10
generate x = _n
count if invokememoryerror() >= 0
drop if invokememoryerror() >= 0
count
keep if invokememoryerror() >= 0
count
