* Macro definitions whose expressions are numbers and + - * / alone, worked
* out straight: missing values of every kind, division by zero, overflow,
* negative zero, precedence and order, long chains, stacks deeper than the
* short one, and expressions just outside the form (powers, comparisons,
* functions, variables) next to them.
local i 0
foreach e in "1 + 2" "7 - 10" "3 * -4" "1 / 3" "-0 * 1" "0 / -5" "5 / 0" "0 / 0" ///
    ". + 1" ".a * 2" "2 - .z" ". / 0" "1e308 * 10" "-1e308 * 10" "1e308 + 1e308" ///
    "1e-320 / 1e10" "8.988e307 * 2" "2 + 3 * 4 - 6 / 3" "(2 + 3) * (4 - 6) / 3" ///
    "1 - 2 - 3 - 4" "100 / 10 / 5" "0.1 + 0.2" "1234567890123 * 1000" ///
    "999999999999999 + 1" "4503599627370496 + 0.5" "-(3 - 5)" "--4" "2 ^ 10" ///
    "2 * 3 ^ 2" "3 > 2" "1 + (2 == 2)" "abs(-3) + 1" "1 + 2 & 0" "5 - _N" ///
    "(1+(2+(3+(4+(5+(6+(7+(8+(9+(10+(11+(12+(13+(14+(15+(16+(17+18)))))))))))))))))" ///
    "1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16+17+18+19+20" {
    local ++i
    local v = `e'
    global g = `e'
    display `"`i': `e' -> `v' $g"'
}
set obs 3
generate double x = _n / 4
forvalues i = 1/3 {
    local a = x[`i'] + 1
    local b = `i' / 4 + 1
    display "`a' `b'"
}
save macro_exp_arith, replace
