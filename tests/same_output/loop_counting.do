* forvalues values stepped by one: across added digits, from negative to
* positive, from fractions, up to where whole numbers stop being shown in
* full, with the body changing or dropping the loop's macro.
foreach r in "-3/12" "95/105" "99995/100004" "999999999999995/1000000000000003" ///
    "0.5(1)4" "-2.5(1)2" "1(1)3" "7 8 : 12" "-1/0" "9/9" {
    local all
    forvalues i = `r' {
        local all `all' `i'
    }
    display "`r':`all'"
}
local all
forvalues i = 8/12 {
    local j = `i' + 0
    local i = `i' * 100
    local all `all' `j'/`i'
    if `j' == 10 local i
}
display "`all'"
save loop_counting, emptyok replace
