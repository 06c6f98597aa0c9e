* Loops that update macros: numbers turned to text at every width and
* magnitude, compiled expressions reused while their numbers change, and
* reused again after the variables they name are renamed, dropped, retyped
* or moved, and under another version.
clear
local s 0
forvalues i = 1/2000 {
    local s = `s' + `i'
    local p = `s' * 3 - `i' / 4
    local q = -`i' + .5 * (`i' > 1000) - (`i' == 7)
}
display "`s' `p' `q'"
forvalues i = -20(3)20 {
    local a = `i' * 1e13
    local b = `i' / 0
    local c = `i' ^ 2 + 0.25
    display "`a' `b' `c'"
}
foreach v in 0 -0 1 9 10 99 100 999 12345 999999999999999 1000000000000000 -999999999999999 123456789012345678 0.5 -7.25 1e300 . .a {
    local t = `v'
    local u = `v' + 1
    display "`t' `u'"
    forvalues w = 1/26 {
        display %`w'.0g `v' "|" %-`w'.0g `v' "|" %`w'.0gc `v'
    }
}
forvalues x = 0.5(0.25)3 {
    display "`x'"
}
* Macro references of every plain and nested form, names up to the longest.
local a b
local b 12
local ab 34
local _u under
local A1_ 5
local abcdefghijklmnopqrstuvwxyz01234 thirty-one
local n 0
forvalues i = 1/40 {
    local n = `n' + ``a'' + `b'`b' + `A1_' * `i'
    local t `_u'`a'`ab'`abcdefghijklmnopqrstuvwxyz01234'`nosuch'x`i'
    local `a'`i' `i'
}
display "`n' `t' `b7' `b40' `=`b'+1' `++n' `n'"
global G 7
display "$G ${G}1 `n'$G"
set obs 5
generate x = _n
generate y = 10 * _n
generate z = -_n
forvalues i = 1/3 {
    local a = x + `i' in `i'
    local b = y * `i' - z in 2
    display "`a' `b'"
}
rename x w
rename y x
forvalues i = 1/3 {
    local a = x + `i' in `i'
    display "`a'"
    capture local b = y + `i'
    display _rc
}
move z w
forvalues i = 1/3 {
    local a = x + `i' in `i'
    local b = z + `i' in `i'
    display "`a' `b'"
}
drop x
generate str5 x = "ab"
forvalues i = 1/3 {
    capture local a = x + `i'
    display _rc "`a'"
    local a
}
drop x
generate double x = 1/_n
generate xlong = 7
forvalues i = 1/3 {
    local a = x + `i' in 3
    local b = xl + `i'
    display "`a' `b'"
}
drop x
forvalues i = 1/3 {
    capture local a = x + `i'
    display _rc " `a'"
}
forvalues i = 1/3 {
    local a = -2^2 + `i'
    version 4: local b = -2^2 + `i'
    display "`a' `b'"
}
scalar k = 3
forvalues i = 1/3 {
    local a = k + `i'
    scalar k = k * 10
    display "`a'"
}
forvalues i = 1/3 {
    local a = _n + _N * `i' in 4
    local b = 1e-5 + `i'
    local c = 1e5 + `i'
    local d = 2.5e1 * `i'
    display "`a' `b' `c' `d'"
}
forvalues i = 1/3 {
    generate double g`i' = w * `i' + z / `i' if w > `i'
    replace g`i' = g`i' - `i' in `i'
    count if g`i' > `i'
}
save loop_macros, replace
