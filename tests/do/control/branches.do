* if blocks and else
if 1 {
    display "true block"
}
if 0 {
    display "never"
}
else {
    display "else block"
}
if . {
    display "missing is true"
}
if 1 display "one-line true"
if 0 display "never"
else display "one-line else"
if 0 {
    display "never"
}
else if 1 {
    display "second branch"
}
else {
    display "never"
}
if 1 {
    display "first branch"
}
else if 1 {
    display "never"
}
else {
    display "never"
}
* refused forms
if 1 else display 1
if 1
while 1 display 1
* a condition that fails skips its block rather than running it
if nosuchvar == 1 {
    display "never"
}
display "still here"
