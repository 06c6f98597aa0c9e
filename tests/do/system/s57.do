* _s57 ufile: a stream held between commands; the argument readers' checks
capture noisily _s57 ufile tell
display _rc
_s57 ufile open "nosuch/dir/f.bin" r 512 0
return list
_s57 ufile open "f.bin" w 512 0
display "`r(result)'"
_s57 ufile write "hello world"
display r(result) " " r(input_len)
_s57 ufile tell
display r(result)
capture noisily _s57 ufile seek 10 x
display _rc
_s57 ufile close
display r(result)
_s57 ufile open "f.bin" r 512 0
_s57 ufile seek 6 b
_s57 ufile read 100
display r(result) " [`r(dest)']"
_s57 ufile rewind
display r(result)
capture noisily _s57 ufile read
display _rc
capture noisily _s57 ufile read abc
display _rc
capture noisily _s57 ufile bufsize 2147483648
display _rc
capture noisily _s57 ufile tell now
display _rc
capture noisily _s57 ufile frob
display _rc
_s57 ufile close
capture noisily _s57 ufile close
display _rc
capture noisily _s57 ufile open "f.bin" q 512 0
display _rc
capture noisily _s57 strL frob
display _rc
capture noisily _s57 nothing
display _rc
* sortvar0: the order that sorting by a variable gives, as an index
set obs 5
generate k = mod(_n * 3, 5)
_s57 sortvar0 1
list
capture noisily _s57 sortvar0 9
display _rc
capture noisily _s57 sortvar0 2147483621
display _rc
* strL: the link count of a shared value, and the variable checks
clear
set obs 3
generate strL t = "shared text"
replace t = "own" in 3
_s57 strL linkcnt t 3
display r(linkcnt)
capture noisily _s57 strL linkcnt 1 1
_s57 strL memholdcnt0 t
capture noisily _s57 strL linkcnt nosuch 1
display _rc
generate x = 1
capture noisily _s57 strL memholdcnt0 x
display _rc
quietly _s57 strL memreport
display r(Kstrl)
* head and trace: the store's reference list and one cell's chain check out
capture _s57 strL head
display _rc
capture _s57 strL trace t 3
display _rc
capture _s57 strL trace 1 1
display _rc
capture noisily _s57 strL trace x 1
display _rc
capture noisily _s57 strL trace t 4
display _rc
capture noisily _s57 strL head now
display _rc
