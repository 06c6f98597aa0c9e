* local and global definitions and their references
local x world
display "hello `x'"
global greeting hi there
display "$greeting and ${greeting}!"
local n 1
local x1 nested
display "`x`n''"
local 1 one
local 2 two
display "`*'"
display "$S_DATE"
local undefined_ref `nothere'
display "[`nothere'] [$nothere]"
* quoted values lose one pair of quotes
local q "a "quoted" value"
display `"`q'"'
local cq `"compound "inner" text"'
display `"`cq'"'
* increments
local i 9
display "`++i' `i++' `i'"
display "`--i' `i--' `i'"
local ++i
display "`i'"
display "[`++nope']"
* escapes
display "\$greeting \`x'"
* a dropped macro
local x
display "[`x']"
* errors of the definitions
global _bad text
local
local x "unbalanced
local y : nosuchfunction
* a macro that refers to itself
local loop \`loop'
display "`loop'"
display "after the overflow"
