* Loop body lines run again and again with new macro values: values that
* keep the expression's shape and values that change it (signs, exponents,
* operators, text, empty), bodies that redefine or drop the macro they
* read, errors inside the body, nested loops, continue and break.
clear
local s 0
forvalues i = 1/50 {
    local s = `s' + `i'
    display "`i' `s'"
    if `i' == 20 local s -5
    if `i' == 30 local s 1e3
    if `i' == 40 local s
    if `i' == 41 local s 0
}
display "`s'"
foreach v in 3 -3 1e2 2+2 2*3 (4) "1"+"2" . .b 0x1p3 1,2 abc {
    capture noisily local a = `v' * 2
    display _rc " `a'"
    capture noisily local b = 1 + `v'
    display _rc " `b'"
}
local op +
foreach o in + - * / ^ == != < >= & | {
    local a = 6 `o' 3
    local b = 6 `op' 3
    local op `o'
    display "`o' `a' `b'"
}
local e
forvalues i = 1/6 {
    local e `e'+`i'
    local t = 0`e'
    local u = "`e'" + "x"
    display "`t' `u'"
}
forvalues i = 1/4 {
    forvalues j = 1/3 {
        local n = `i' * 10 + `j'
        local m = `n' - `j'
        if `j' == 2 continue
        display "`i' `j' `n' `m'"
    }
    local k = `i' * `n'
    if `i' == 3 continue, break
    display "`k'"
}
local c 0
forvalues i = 1/10 {
    local c = `c' + `i'
    capture noisily local d = `c' / (`i' - 5) +
    display _rc " `d'"
    capture noisily local d = `c' `i'
    display _rc " `d'"
    if `c' > 20 continue, break
}
display "`c'"
local w 1
while `w' < 200 {
    local w = `w' * 3
    local x = `w' + .5
    macro drop w2
    local w2 = `x' * 0`w2'
    display "`w' `x' `w2'"
}
capture {
    forvalues i = 1/5 {
        local f = `i' + 1
        if `i' == 3 local f = nosuchvar + `i'
        display "`f'"
    }
}
display _rc " `f'"
forvalues i = 1/3 {
    local g = `i' + 1
    local g = `g' * `g'
    local `i' = `g' + `i'
    display "`g' ``i''"
}
set obs 3
generate x = _n
save loop_body_lines, replace
