* local, global and c_local: every form of the value.
local x
display "[`x']"
local x plain text  
display "[`x']"
local x "a "quoted" value"
display `"[`x']"'
local x `"compound `"inner"' text"'
display `"[`x']"'
local x ""
display "[`x']"
local x = 1/3
display "[`x']"
local x = "a" + "b"
display "[`x']"
set obs 3
local x = _n in 2
display "[`x']"
local x = _n*10
display "[`x']"
local x = _n in 5
local x = 1 if 1
local x = 1 in 1, option
local x =
local x : list sizeof global(S_nothing)
display "[`x']"
global g hello world
display "[$g]"
macro define _viadefine made by define
display "[`viadefine']"
* increments
local i 2
local ++i
display "[`i']"
local --i
display "[`i']"
local ++undefinedmacro
global ++g
local ++i more
* errors
local
global _x text
local + x
local +- x
local x "unbalanced
local x `"unbalanced
local x : nosuchfunction
local abcdefghijklmnopqrstuvwxyzabcdef toolong
local 1bad ok
* a do-file is a level: c_local sets the interactive level's local
c_local y text
display "[`y']"
* c_local from a program
program define setcaller
    c_local fromprog set by the program
    c_local
end
setcaller
display "[`fromprog']"
program drop setcaller
