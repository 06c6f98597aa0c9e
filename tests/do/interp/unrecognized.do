* words that name no built-in, and built-ins not built yet
frobnicate
frobnicate with arguments
d
summarizes
generate x = 1
1abc
window manage
display "the dispatcher goes on"
