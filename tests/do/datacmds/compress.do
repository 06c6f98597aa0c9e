* compress demotes to the narrowest exact type; _recast changes one type.
compress
set obs 4
generate long a = _n * 20
replace a = . in 4
generate int b = 101
generate long c = 40000
generate float d = 1.5
generate double e = 2147483620
generate double f = 2147483621
generate double g = 0.5
generate double h = _n
generate str20 s = "abcdefg"
generate str1 t = "x"
compress
describe, short
compress
* A list limits the work.
generate long k = 1
generate long m = 1
compress k
* _recast
_recast int a
_recast byte a
_recast str5 a
_recast str0 a
_recast str2046 a
_recast str a
_recast byte
_recast byte a extra
_recast byte nosuch
_recast str30 s
_recast long s
* A dataset with variables but no observations prints nothing.
drop _all
generate x = 1
compress
* strL variables become str# when that takes less memory.
drop _all
set obs 3
generate strL l = "hello"
generate strL m = "x"
compress
describe
* One byte saved is singular.
drop _all
set obs 1
generate int q = 1
compress
* Shared long strL values take less memory than any str# type.
drop _all
set obs 100
generate strL c = "abc" * 400
replace c = "def" * 400 if _n > 50
replace c = "a" * 3000 in 1
compress
compress c, nocoalesce
describe c
