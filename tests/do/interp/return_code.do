* a failing command gets its return-code line; success gets none
display "fine"
local x "unbalanced
exit 198
exit 1
display "still running"
timer on
timer on 101
timer clear
display "the end"
