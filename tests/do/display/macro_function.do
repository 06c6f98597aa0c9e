* The display macro function writes into a macro what display would show.
local a : display %9.2f 3.14159
display "[`a']"
local b : di "x" _dup(2) "y"
display "[`b']"
