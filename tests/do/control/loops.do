* nested loops
foreach a in x y {
    forvalues i = 1/2 {
        display "`a'`i'"
    }
}
* continue skips the rest of the body; continue, break ends the loop
forvalues i = 1/5 {
    if `i' == 2 continue
    if `i' == 4 continue, break
    display "continue `i'"
}
foreach a in p q {
    forvalues i = 1/3 {
        if `i' == 2 {
            continue, break
        }
        display "inner `a'`i'"
    }
    display "outer `a'"
}
continue
continue, nonsense
* a failing command ends the loop with its code
forvalues i = 1/3 {
    display "before `i'"
    nosuchcommand
    display "never"
}
display "still here"
* while re-reads its condition
local k 0
while `k' < 3 {
    display "while `k'"
    local k = `k' + 1
}
