* _datasignature: what changes the signature and what does not.
clear
input byte a str5 s double d
1 "ab" 1.5
2 "cde" -2
3 "" .
end
_datasignature
local base `r(datasignature)'
* The same data again give the same text.
_datasignature
assert "`r(datasignature)'" == "`base'"
* One value changed; the variables in another order; byte to int.
replace a = 4 in 3
_datasignature
assert "`r(datasignature)'" != "`base'"
replace a = 3 in 3
_datasignature
assert "`r(datasignature)'" == "`base'"
_datasignature d s a
assert "`r(datasignature)'" != "`base'"
recast int a
_datasignature
assert "`r(datasignature)'" != "`base'"
recast byte a
* Bytes after the end of a text do not count: a str5 that held "abcde"
* and now holds "ab" signs as one that always held "ab".
replace s = "abcde" in 1
replace s = "ab" in 1
_datasignature
assert "`r(datasignature)'" == "`base'"
* Without names: no parenthesised part, and renaming changes nothing; with
* names renaming changes only the names sum.
_datasignature, nonames
local nonames `r(datasignature)'
rename a z
_datasignature, nonames
assert "`r(datasignature)'" == "`nonames'"
_datasignature
display "`base'"
rename z a
* fast keeps sum1 and the names sum and changes sum2.
_datasignature, fast
* if, in, no observations.
_datasignature if a > 1
_datasignature in 2/3
_datasignature if a > 9
_datasignature in 1/2, nonames
* Errors.
capture noisily _datasignature, esample
display _rc
capture noisily _datasignature if a > 1, esample
display _rc
