* a block whose close brace never comes
display "before"
if 1 {
    display "inside"
