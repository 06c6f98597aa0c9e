* fft against R's unscaled transforms (fixtures/make_fft_reference.R):
* real and complex input, odd and even lengths, forward and idft
foreach c in real5 real6 complex7 {
    quietly do fixtures/fft_`c'.do
    if "`c'" == "complex7" fft x y, gen(re im)
    else fft x, gen(re im)
    assert abs(re - wre) < 1e-12 & abs(im - wim) < 1e-12
}
foreach c in complex8_inverse real9_inverse {
    quietly do fixtures/fft_`c'.do
    if "`c'" == "complex8_inverse" fft x y, gen(re im) idft
    else fft x, gen(re im) idft
    assert abs(re - wre) < 1e-12 & abs(im - wim) < 1e-12
}

* the unit impulse and 1..4; idft of the transform is n times the input
clear
input t x
1 1
2 0
3 0
4 0
end
sort t
char _dta[_TStvar] t
fft x, gen(re im)
list re im
replace x = t
drop re im
fft x, gen(re im)
list re im
fft re im, gen(x4 y4) idft
assert abs(x4 - 4*x) < 1e-12 & abs(y4) < 1e-12

* n(): only the first frequencies are written, the rest of the sample and
* the observations outside it are missing
quietly do fixtures/fft_real6.do
set obs 8
replace t = _n in 7/8
sort t
fft x in 1/6, gen(re im) n(2)
list t re im
assert abs(re - wre) < 1e-12 in 1/2
assert missing(re) & missing(im) in 3/8

* errors: every one leaves no new variables behind
quietly do fixtures/fft_real6.do
capture noisily fft x
assert _rc == 100
capture noisily fft x, gen(a)
assert _rc == 198
capture noisily fft x, gen(a b c)
assert _rc == 198
capture noisily fft x, gen(a b) n(0)
assert _rc == 198
capture noisily fft x y wre, gen(a b)
assert _rc == 103
capture noisily fft x if t != 3, gen(a b)
assert _rc == 459
capture noisily fft x in 1, gen(a b)
assert _rc == 2001
capture noisily fft x, gen(a x)
assert _rc == 110
replace t = 7 in 6
sort t
capture noisily fft x, gen(a b)
assert _rc == 459
replace t = 6 in 6
sort t
replace x = . in 4
capture noisily fft x, gen(a b)
assert _rc == 459
generate p = _n > 3
sort p t
char _dta[_TSpanel] p
capture noisily fft y, gen(a b)
assert _rc == 459
char _dta[_TStvar]
capture noisily fft y, gen(a b)
assert _rc == 111
describe, short
