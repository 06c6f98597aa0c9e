* args and the temporary names.
program define twoargs
    args first second third
    display "[`first'] [`second'] [`third']"
end
twoargs a "b c"
twoargs
program define badargs
    args ok abcdefghijklmnopqrstuvwxyzabcdef
    display "not reached"
end
badargs x y
* Object names count up; file names are released with their level, so
* the next level makes the same file name again.
program define temps
    tempvar v1 v2
    tempname n1
    tempfile f1
    display "[`v1'] [`v2'] [`n1']"
    gettoken path number : f1, parse(".")
    display "[`number']"
    local n : list sizeof f1
    display "[`n']"
end
temps
temps
display "[`v1'] [`f1']"
tempname abcdefghijklmnopqrstuvwxyzabcdef
tempvar
program drop _all
