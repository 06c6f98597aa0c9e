* words that name no built-in, and built-ins not built yet
frobnicate
frobnicate with arguments
d
summarizes
tolva
1abc
window manage
display "the dispatcher goes on"
