* Loop macros looked up again and again while the store changes around
* them: macros dropped and made again between lines, the loop's own macro
* dropped in the body, values outgrowing their room, many new macros on the
* same chains, programs whose locals share the names and leave when they
* end, a caller's macro set from inside, renames by macro shift, and
* increments that change a value in place.
local s 0
forvalues i = 1/8 {
    local s = `s' + `i'
    if `i' == 3 local s
    if `i' == 3 local s 40
    local t = `s' * 2
    if `i' == 6 local s 123456789012
    display "`s' `t' `i'"
    if `i' == 5 local i
}
local g 1
forvalues i = 1/40 {
    local g = `g' * 3 + `i'
    local m`i' = `g' - `i'
    local n`i' `g'
}
display "`g' `m17' `m40' `n39'"
local s 0
forvalues i = 1/1500 {
    local s = `s' + `i'
    local z`i' = `s' - `i'
    if mod(`i', 7) == 0 local z`=`i'-3'
}
display "`s' `z1500' `z1499' `z1497'"
program define lk_inner
    local s 7
    local i 9
    forvalues i = 1/3 {
        local s = `s' + `i'
    }
    c_local s `s'`s'
    display "inner `s' `i'"
end
local s 1
forvalues i = 1/4 {
    local s = `s' + `i'
    lk_inner
    local s = `s' + `i'
    display "outer `s'"
}
local s 0
forvalues i = 1/3 {
    local s = `s' + `i'
    local ++s
    local s = `s' * 10
    local --s
    display "`s'"
}
program define lk_shift
    local s 0
    forvalues i = 1/3 {
        local s = `s' + `1' + `i'
        macro shift
        display "`s' `1' `2'"
    }
end
lk_shift 10 200 3000 40000
local a 5
forvalues i = 1/6 {
    local a = `a' + `i'
    if `i' == 2 macro drop _a _b
    if `i' == 2 local a 100
    local b = `a' - `i'
    display "`a' `b'"
}
set obs 2
generate double v = `a' + _n
save loop_lookups, replace
