* regular expressions: matching, sub-expressions and replacement
local a : regexsubexp 1
local a : regexmatch "abcd" "(a|ab)(c|bcd)"
di "[`a']"
local s : regexsubexp 0
di "[`s']"
local s : regexsubexp 1
di "[`s']"
local s : regexsubexp 2
di "[`s']"
local s : regexsubexp 3
local s : regexsubexp 10
local s : regexsubexp x
local a : regexm "xaaa" "x(a*)"
local s : regexs 1
di "[`a'] [`s']"
local a : regexmatch "ab" "^b"
di "[`a']"
local s : regexsubexp 0
local a : regexmatch "ba" "a$"
di "[`a']"
local a : regexmatch "abc" "(b"
local a : regexmatch "abc" "a**"
local a : regexmatch "abc"
local a : regexmatch "abc" "b" "c"
local a : regexreplace "a-b-c" "-" "+"
di "[`a']"
local a : regexreplace "a-b-c" "-" "+" -1
di "[`a']"
local a : regexreplace "a-b-c" "-" "+" 2
di "[`a']"
local a : regexreplace "a-b-c" "-" "+" 0
di "[`a']"
local a : regexreplace "abc" "x" "y"
di "[`a']"
local a : regexreplace "aaa" "a*" "b" -1
di "[`a']"
local a : regexreplace "abc" "b" "y" z
local a : regexreplace "abc" "b"
