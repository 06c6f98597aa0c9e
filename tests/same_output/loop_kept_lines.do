* Loop-body lines run again from what was kept of them: macros whose
* values change form between passes (digits, signs, points, exponents,
* blanks, text, empty, undefined, too many digits), defined macros that are
* or are not read by their own line, lines that fail, trace and version
* switched inside the loop, two bodies at the same line positions, program
* bodies, and lines that are never kept (adjacent references, digits next
* to a reference, abbreviations, no blanks).
local s 0
foreach v in 5 12 -3 7 2.5 1e3 " 4" "4 " 0 007 .5 1234567890123456 99 {
    local t `v'
    local s = `s' + `t'
    display "`s'"
    capture local s = `s' + `v'x
    display _rc " `s'"
}
local s
local n 1
forvalues i = 1/12 {
    capture local s = `n' * 2 + `i'
    capture local n = `s' - `i'
    if `i' == 4 local n
    if `i' == 6 local n -1
    if `i' == 8 local n 3
    display "`s' `n'"
}
local x 1
forvalues i = 1/6 {
    local y=`x'+`i'
    loc z = `y'-`x'
    local w = `y'`i' + 1`i' + `i'.5
    local v = (`x' + `i') / (`i' - 3) ^ 2
    display "`y' `z' `w' `v'"
    local x = `y' * 10
}
forvalues i = 1/5 {
    capture local bad = `i' + * 2
    display _rc
    capture local bad = `i' + `nosuch'
    display _rc "`bad'"
    local ok = `i' == 3 | `i' > 4
    display "`ok'"
}
local k 0
forvalues i = 1/4 {
    local k = `k' + `i'
    if `i' == 2 set trace on
    if `i' == 3 set trace off
    display "`k'"
}
local k 0
forvalues i = 1/4 {
    local k = `k' + `i' / 3
    if `i' == 2 version 12
    if `i' == 3 version 14
    display "`k'"
}
local a 0
local b 0
forvalues j = 1/3 {
    forvalues i = 1/3 {
        local a = `a' + `i' * `j'
    }
    forvalues i = 1/3 {
        local b = `b' - `i' * `j'
    }
    display "`a' `b'"
}
program define kept_sum
    args n
    local s 0
    forvalues i = 1/`n' {
        local s = `s' + `i' * `i'
    }
    display "`s'"
    local i 0
    while `i' < `n' {
        local i = `i' + 1
    }
    display "`i'"
end
kept_sum 10
kept_sum 3
program drop kept_sum
program define kept_sum
    local s 0
    forvalues i = 1/3 {
        local s = `s' - `i'
    }
    display "`s'"
end
kept_sum
set obs 3
generate s = _n
local q 1
forvalues i = 1/3 {
    local q = `q' + `i'
    local r = s + `i' in `i'
    display "`q' `r'"
}
local big 99999999999999
forvalues i = 1/3 {
    local big = `big' * 10 + `i'
    display "`big'"
}
local c 0
forvalues i = 1/6 {
    if `i' == 4 continue
    local c = `c' + `i'
    if `i' == 5 {
        continue, break
    }
}
display "`c'"
* The loop's own macro, read by the body's first line, changed there and
* read again by the next lines; from negative, zero and fractional starts.
forvalues i = 1/5 {
    local i = `i' * 1000000 + `i'
    local j = `i' + 1
    local i = `j' - `i'
    display "`i' `j'"
}
forvalues i = -2/2 {
    local j = `i' + 1
    display "`j'"
}
forvalues i = -0/1 {
    local j = 10 / (`i' + 0)
    display "`j'"
}
forvalues i = 0.5(0.5)2 {
    local j = `i' * 2
    display "`j'"
}
forvalues i = 999999999999998/1000000000000001 {
    local j = `i' + 1
    display "`j'"
}
* The expression cache starts again while a kept line holds its entry.
local e 0
local f
local t 0
forvalues i = 1/280 {
    local t = `t' + `i'
    local e `e'+0
    if mod(`i', 16) == 0 {
        local e 0
        local f `f'*1
    }
    local u = `e'`f' + `t'
}
display "`t' `u'"
* Programs whose kept lines share positions, calling one another.
program define kept_b
    local b = 5
    local b = `b' * 2
    c_local bb `b'
end
program define kept_a
    local a = 1
    forvalues i = 1/3 {
        local a = `a' + `i'
        kept_b
        local a = `a' + `bb'
    }
    display "`a'"
end
kept_a
kept_a
save loop_kept_lines, replace
