* the forms of foreach
foreach x in a "b c" d {
    display "in [`x']"
}
foreach x in a `"d "e" f"' g {
    display `"compound [`x']"'
}
local L one two three
foreach w of local L {
    display "local `w'"
}
global G first second
foreach w of global G {
    display "global `w'"
}
foreach n of numlist 1/3 10(5)20 {
    display "numlist `n'"
}
foreach w of any x y {
    display "any `w'"
}
foreach v of newlist alpha beta {
    display "newlist `v'"
}
* an empty list skips the body and leaves the loop macro undefined
local E
foreach x of local E {
    display "never"
}
foreach x in {
    display "never"
}
display "after [`x']"
* a change of the list inside the body continues at the same offset
local M a b c
foreach w of local M {
    display "changing `w'"
    local M a b c d e
}
* header errors
foreach x within a b {
    display "never"
}
foreach x of nonsense a b {
    display "never"
}
foreach x of numlist 1/a {
    display "never"
}
foreach x in a b
foreach v of varlist nosuch {
    display "never"
}
foreach v of newlist 1bad {
    display "never"
}
foreach x of local L extra {
    display "never"
}
display "still here"
