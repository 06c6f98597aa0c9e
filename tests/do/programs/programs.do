* program define, list, dir and drop.
program define greet
    display "hello   there"
   display     "x"     "y"
end
greet
program list greet
program greet
end
program define empty
end
program list empty
program define byme, byable(wrong)
program define onecall, byable(onecall) rclass
    display "rclass program"
end
program list onecall
program list nosuch greet
program drop greet.sub
program drop _allado extra
program drop nosuch
program drop
program dir
program drop greet
greet
program drop _all
program dir
program 1bad
program define
