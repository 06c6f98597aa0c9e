* rename and _rename: the label moves with the variable; the errors.
set obs 2
generate x = _n
generate y = 1
label variable x "The x"
rename x z
describe
display z[2]
_rename z w
describe w
rename w y
rename w w
rename nosuch a
rename w
rename
rename w 1bad
rename w a b
