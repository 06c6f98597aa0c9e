* generate and replace over every missing kind, division by zero, overflow,
* if/in, byte to double targets and by-groups; the saved file holds every bit.
clear
set seed 2024
set obs 1500
generate double x = runiform() * 200 - 100
replace x = . in 3
replace x = .a in 7
replace x = .z in 11
replace x = 1e300 in 13
replace x = -1e300 in 17
replace x = 0 in 19/40
generate float f = x / 3
generate long l = int(x * 1000)
generate int i = floor(x)
generate byte b = ceil(x / 2)
generate double d1 = 2*x + 1
generate double d2 = x * x * x * x * 1e290
generate double d3 = 1 / x
generate double d4 = -x - (x / 7) + f - l / 3 + i * b
generate double d5 = (x > 0) + (x >= .) * 2 + (x == .a) * 4 + !(x < 5) * 8 - (x != 1 | b <= 0 & i > -3)
generate double d6 = abs(x) + int(f) + floor(-f) + ceil(f) + float(x)
generate double d7 = _n / _N + x if x < 20 in 5/1400
generate float f2 = -f * 1e38
generate double u = runiform() if x > 0
generate double u2 = runiform(-3, 5) in 100/900
generate double big = x * 1e308
generate double neg = -x + -f
replace d1 = d1 / 2 if x > .5
replace f = f * 3 + 1 if mod(_n, 3) == 0
replace f = . if x > 90
replace f = .b in 1/5
replace d2 = d2 * 1e10
replace d3 = x / 0 in 1/50
replace b = b + 100 if b < 20
replace i = i * 1000 in 1/300
replace l = l * 1e6 if x < 0
replace x = -x if _n > _N / 2
version 7: generate double v7 = (x == .a) + (x >= .) * 2 + (d3 < .)
by b, sort: generate double g1 = x - _n + _N
by b: replace g1 = g1 * 2 if x > 0
save gen_replace, replace
list in 1/25
summarize
