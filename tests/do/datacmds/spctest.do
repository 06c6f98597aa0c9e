* _spctest: each subcommand runs and changes nothing but what store sets;
* its errors.
clear
set obs 5
generate double d = _n
generate float f = _n / 2
generate long l = _n
generate int i = -_n
generate byte b = _n
generate str3 s = "a"
_spctest compexp = d * 2 + 1, r(10)
_spctest xeq = "a" + "b", r(10)
_spctest data d f l i b, r(3)
_spctest inlinedata d f l i b, r(3)
_spctest inlinedata d f l i b, r(3) smart
list
_spctest store d f, r(2)
_spctest inlinestore l i b, r(2) smartsegmentlogic
list
capture noisily _spctest nosuch d, r(1)
display _rc
capture noisily _spctest data d
display _rc
capture noisily _spctest data d, r(0)
display _rc
capture noisily _spctest data s, r(1)
display _rc
capture noisily _spctest store d, r(1) smart
display _rc
