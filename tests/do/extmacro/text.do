* word, piece, subinstr and the macro measures
local a : word 3 of a b c
di "[`a']"
local a : word 4 of a b c
di "[`a']"
local a : word 2 of a "b c" d
di "[`a']"
local a : word count a "b c" d
di "[`a']"
local a : word count
di "[`a']"
local a : word 0 of a b c
local a : word x of a b c
local a : word 2 in a b c
local a : piece 1 5 of "abc def ghijklmn op"
di "[`a']"
local a : piece 3 5 of "abc def ghijklmn op"
di "[`a']"
local a : piece 4 5 of "abc def ghijklmn op"
di "[`a']"
local a : piece 3 5 of "abc def ghijklmn op", nobreak
di "[`a']"
local a : piece 9 5 of "abc def"
di "[`a']"
local a : piece 1 1 of "abc"
local a : piece 1 5 of abc
local z a a a
local a : subinstr local z "a" "b"
di "[`a']"
local a : subinstr local z "a" "b", all count(local n)
di "[`a'] [`n']"
local z aa a
local a : subinstr local z "a" "b", word all
di "[`a']"
global g x-y-z
local a : subinstr global g "-" "--", all count(global gn)
di "[`a'] [$gn]"
local a : subinstr local z "" "b"
local a : subinstr local z a "b"
local a : subinstr nolocal z "a" "b"
local u "añb"
local a : length local u
di "[`a']"
local a : ustrlen local u
di "[`a']"
local a : udstrlen local u
di "[`a']"
local a : strlen global g
di "[`a']"
local a : copy local u
di "[`a']"
local a : length local undefinedname
di "[`a']"
local a : length local u extra
local a : length u
