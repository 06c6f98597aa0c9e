* "local name = exp" on numbers alone: the clause scan and the lexical pass
* are skipped for texts whose shape was compiled before, whatever their
* numbers, blanks and operators; texts that end early, fail to compile or
* carry another clause take the full parse.
clear
local s 0
local t 0
forvalues i = 1/300 {
    local s = `s' + `i'
    local t = `t'-`i'*2
    local u = (`s' - `t') / (`i' - 150)
    local v = `i' >= 150 & `i' ~= 200 | `i' == 3
    local w = !(`i' < 100) + (`i' != 7) - -`i'
    local x = `i' ^ 2 ^ .5 + .`i' + `i'. + 0`i'.25
    local y =   `i'/0   +  ( `i' )
}
display "`s' `t' `u' `v' `w' `x' `y'"
foreach n in 1 12 123456789012345 1234567890123456 12345678901234567890 1.5 0.1 . 1.2.3 007 000000000000000012 123456789012345.5 .25 5. {
    capture noisily local a = `n' + 1
    display _rc " `a'"
    capture noisily local a = (`n') * 2
    display _rc " `a'"
}
forvalues i = 1/3 {
    capture noisily local a = `i' 2
    display _rc " `a'"
    capture noisily local a = (`i' + 2))
    display _rc " `a'"
    capture noisily local a = ((`i' + 2)
    display _rc " `a'"
    capture noisily local a = `i' +
    display _rc " `a'"
    capture noisily local a = `i' = 2
    display _rc " `a'"
    capture noisily local a = `i' == 2
    display _rc " `a'"
    capture noisily local a = `i' , 2
    display _rc " `a'"
    capture noisily local a = 
    display _rc " `a'"
    capture noisily local a = `i' + 1 in 1
    display _rc " `a'"
}
forvalues i = 1/3 {
    local a = -3^2 + `i'
    version 4: local b = -3^2 + `i'
    local c = -3^2 + `i'
    display "`a' `b' `c'"
}
set obs 4
forvalues i = 1/4 {
    local a = `i' * 10 in `i'
    local b = `i' * 10 + 0.5
    version 4: local c = `i' * 123456789 + 1
    local d = `i' * 123456789 + 1
    display "`a' `b' `c' `d'"
}
forvalues i = 999999999999990/999999999999999 {
    local a = `i' + 1
    local b = -`i' - 1
    display "`i' `a' `b'"
}
forvalues i = -3/3 {
    local a = `i' * 0
    local b = `i' * 1e14
    display "`i' `a' `b'"
}
forvalues i = 1e15(1e15)3e15 {
    display "`i'"
}
generate x = _n
save loop_exp_text, replace
