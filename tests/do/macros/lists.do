* The list extended macro function.
local six a b a c a b
local u : list uniq six
local d : list dups six
display "[`u'] [`d']"
local s : list sort global(words)
display "[`s']"
local w b A a
local s : list sort w
display "[`s']"
local n : list sizeof six
local z : list sizeof nothing
display "[`n'] [`z']"
local z : list uniq nothing
display "[`z']"
local aba a b a
local a1 a
local r : list aba - a1
display "[`r']"
local r : list aba & a1
display "[`r']"
local spaced   x   y  
local r : list spaced | aba
display "[`r']"
local r : list aba | spaced
display "[`r']"
local aa a a
local r1 : list aa in a1
local r2 : list aa in aba
local r3 : list nothing in a1
display "[`r1'] [`r2'] [`r3']"
local aab a a b
local r1 : list aba === aab
local r2 : list aba == aab
local r3 : list nothing == nothing2
local r4 : list aba == local(aba)
display "[`r1'] [`r2'] [`r3'] [`r4']"
local q `""x" `"a b"' c "d e""'
local r : list retokenize q
display `"[`r']"'
local r : list clean q
display `"[`r']"'
local r : list posof "a b" in q
local r2 : list posof "zz" in q
display "[`r'] [`r2']"
local blanks `"  a   "b c"  "'
local r : list retok blanks
display `"[`r']"'
local withq `"`"say "hi""' plain"'
local r : list clean withq
display `"[`r']"'
* inside a line
display "[`:list sizeof six'] [`:list uniq six']"
* errors
local r : list bogus six
local r : list six ^ aba
local r : list uniq six extra
local r : list posof x in six
local r : list posof "x" of six
local r : list uniq local(six
local r : list uniq 1bad
local r : list uniq
