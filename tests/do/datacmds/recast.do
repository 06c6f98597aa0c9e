* recast: a type change that would alter a value needs force; errors.
clear
set obs 3
generate x = _n * 100
generate y = _n + 0.5
generate str5 s = "abcde"
replace s = "ab" in 1
recast int x
recast byte x y
recast byte y, force
recast str2 s
recast str5 x
recast nosuch x
recast long nosuchvar
recast
describe
list
