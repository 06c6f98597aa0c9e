* blocks and their braces
{
    display "in a block"
}
{ display "after the brace"
{
    display "close with text"
} x
display "still here"
* a false condition scans nested blocks without running them
if 0 {
    foreach x in a {
        forvalues j = 1/2 {
            display "never `x'`j'"
        }
        nosuchcommand
    }
    display "}"
}
display "braces matched"
* a failing command scans the rest of its block
{
    display "first"
    nosuchcommand
    if 1 {
        display "never"
    }
    display "never"
}
display "after the failing block"
* exit inside a block ends it at once
program define blockexit
    {
        display "in"
        exit
        display "never"
    }
    display "never"
end
blockexit
display "after blockexit"
