* Whole loop passes run from their kept lines: bodies of such lines alone
* (with blank and comment lines), values that leave plain digits and come
* back, results that are not whole, dp comma, the loop's macro redefined
* in its body, missing values, too many digits, steps other than one,
* loops of one and two passes, nested loops, program bodies, and a line
* that fails part way.
local s 0
forvalues i = 1/2000 {
    local s = `s' + `i'
}
display "`s'"
local s 0
local t 0
forvalues i = 1/50 {
    * a comment
    local s = `s' + `i' * 3

    local t = `s' - `t'
}
display "`s' `t'"
local s 100
forvalues i = 1/30 {
    local s = `s' - `i'
}
display "`s'"
local s 0
forvalues i = 1/20 {
    local s = `s' + `i' / 4
}
display "`s'"
set dp comma
local s 0
forvalues i = 1/20 {
    local h = `i' / 8
    local s = `s' + `i'
}
display "`s' `h'"
set dp period
local t 0
forvalues i = 1/10 {
    local i = `i' * 2
    local j = `i' + 1
    local t = `t' + `j'
}
display "`i' `j' `t'"
local q 1
forvalues i = 1/5 {
    local q = `q' / 0
}
display "`q'"
local s 1
forvalues i = 1/25 {
    local s = `s' * 10
}
display "`s'"
local s 0
forvalues i = 30(-3)1 {
    local s = `s' + `i'
}
display "`s'"
forvalues i = 7/7 {
    local s = `s' + `i'
}
forvalues i = 1/2 {
    local s = `s' + `i'
}
display "`s'"
local a 0
forvalues j = 1/20 {
    forvalues i = 1/20 {
        local a = `a' + `i' * `j'
    }
}
display "`a'"
program define pass_sum
    args n
    local s 0
    forvalues i = 1/`n' {
        local s = `s' + `i' * `i'
    }
    display "`s'"
end
pass_sum 300
local s 0
capture noisily forvalues i = 1/10 {
    local s = `s' + `i'
    local s = `s' + `nosuch'
}
display _rc " `s'"
local s 0
forvalues i = 1/10 {
    local s = `s' + `i'
    if `i' == 6 continue, break
}
display "`s'"
clear
set obs 1
generate double s = `s'
save loop_kept_pass, replace
