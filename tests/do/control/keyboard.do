*! kelvo-bt -q
* Loops typed at the keyboard become temporary programs.
foreach x in a b {
    local last `x'
    display "typed `x'"
}
display "locals stay: `last'"
forvalues i = 1/2 {
    if `i' == 2 {
        display "two"
    }
    else display "not two"
}
local w foreach
`w' x in a {
    display "never"
}
display "after the refusal"
