* loops inside program bodies
program define looper
    foreach x in `0' {
        if "`x'" == "stop" continue, break
        if "`x'" == "skip" {
            continue
        }
        display "arg `x'"
    }
    local k 3
    while `k' > 0 {
        display "k `k'"
        local k = `k' - 1
        if `k' == 1 continue, break
    }
    display "done"
end
looper a skip b stop c
program define inner
    continue
end
forvalues i = 1/2 {
    display "calling inner at `i'"
    inner
}
program define failing
    forvalues i = 1/3 {
        display "try `i'"
        if `i' == 2 exit 459
    }
    display "never"
end
failing
* exit inside a loop ends the program at once
program define leaving
    forvalues i = 1/3 {
        display "leaving `i'"
        if `i' == 2 exit
    }
    display "never"
end
leaving
display "after leaving"
