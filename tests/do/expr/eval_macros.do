* Expressions in macros: local x = exp and `=exp'.
local x = 2 + 3
display "`x'"
local s = "ab" + "c"
display "`s'"
display "`=2^10'"
local y = 1/3
display "`y'"
display `=4*5' + 1
local z = "x" * 3 + "y"
display "`z'"
