* ranges of forvalues
forvalues i = 1/3 {
    display "slash `i'"
}
forvalues i = 10(-5)0 {
    display "step `i'"
}
forvalues i = 1 3 to 9 {
    display "to `i'"
}
forvalues i = 1 3 : 7 {
    display "colon `i'"
}
forvalues i = 1(1)0 {
    display "never"
}
display "after empty [`i']"
forvalues i = 0(0.25)1 {
    display "quarter `i'"
}
* no tolerance: binary rounding stops this one value early
forvalues i = 0(0.1)0.3 {
    display "tenth `i'"
}
forvalues i = -2/-1 {
    display "negative `i'"
}
* header errors
forvalues i = 1(0)3 {
    display "never"
}
forvalues i 1/3 {
    display "never"
}
forvalues i = 1/x {
    display "never"
}
forvalues i = 1 3 {
    display "never"
}
forvalues i = 1e400/3 {
    display "never"
}
forvalues i = 1/3
forvalues i = 1/3 { display "x"
display "still here"
