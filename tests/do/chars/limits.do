* the contents bound is 51,800 bytes with its NUL
local t 0123456789
local h `t'`t'`t'`t'`t'`t'`t'`t'`t'`t'
local k `h'`h'`h'`h'`h'`h'`h'`h'`h'`h'
local m `k'`k'`k'`k'`k'`k'`k'`k'`k'`k'
* 51,799 characters
local big `m'`m'`m'`m'`m'`k'`h'`h'`h'`h'`h'`h'`h'`t'`t'`t'`t'`t'`t'`t'`t'`t'012345678
char _dta[p] kept
* one more is refused and the old contents stay
char _dta[p] `big'9
char list _dta[p]
char _dta[p] `big'
char list _dta[p]
* in double quotes the same 51,799 are refused, 51,798 kept
char _dta[d] "`big'"
char _dta[d] "`m'`m'`m'`m'`m'`k'`h'`h'`h'`h'`h'`h'`h'`t'`t'`t'`t'`t'`t'`t'`t'`t'01234567"
char list _dta[d]
* in compound quotes 51,798 are refused, 51,797 kept
char _dta[c] `"`m'`m'`m'`m'`m'`k'`h'`h'`h'`h'`h'`h'`h'`t'`t'`t'`t'`t'`t'`t'`t'`t'01234567"'
char _dta[c] `"`m'`m'`m'`m'`m'`k'`h'`h'`h'`h'`h'`h'`h'`t'`t'`t'`t'`t'`t'`t'`t'`t'0123456"'
char list _dta[]
