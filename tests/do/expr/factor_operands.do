* Factor-variable terms as operands: level indicators, interactions, c.
clear
set obs 6
generate x = _n^2
replace x = . in 4
generate g = mod(_n,3)
replace g = . in 5
generate age = 10*_n
generate i2 = 2.g
generate i0 = 0.g
generate ia = 2.g#c.age
generate ib = 1.g#2.g
generate cx = c.x
list
generate z = 2.nosuch
generate z = b.g
generate z = 1.g#L.x
display 3.g
