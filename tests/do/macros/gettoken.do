* gettoken: targets, parse characters, quotes, match and qed.
local c x y z
gettoken a b : c
display "[`a'] [`b']"
gettoken a b : b
display "[`a'] [`b']"
local c
gettoken a b : c
display "[`a'] [`b']"
local c `""p q" r"'
gettoken a rest : c, qed(q)
display "[`a'] [`rest'] [`q']"
gettoken a : c, quotes qed(q)
display `"[`a'] [`q']"'
local c `"`"p "q""' r"'
gettoken a : c, qed(q)
display `"[`a'] [`q']"'
local c x,y
gettoken a b : c, parse(",")
display "[`a'] [`b']"
local c a=b c
gettoken a b : c, parse("= ")
display "[`a'] [`b']"
local c (1 (2)) z
gettoken a b : c, match(m) bind
display "[`a'] [`b'] [`m']"
local c (1 (2) z
local a before
gettoken a b : c, match(m) bind qed(q)
display "[`a'] [`b'] [`m'] [`q']"
local c plain words
gettoken a b : c, match(m)
display "[`a'] [`b'] [`m']"
local c (a b) c
gettoken a b : c, bind
display "[`a'] [`b']"
local c {a (b)} c
gettoken a b : c, bindcurly
display "[`a'] [`b']"
gettoken a b : c, bind bindcurly
display "[`a'] [`b']"
global gsrc one two
gettoken (global) g1 (local) l2 : (global) gsrc
display "[$g1] [`l2']"
* errors
gettoken a b c : c
gettoken a b
gettoken (other) a : c
gettoken (local a : c
gettoken (global) 1bad : c
gettoken a : c extra
gettoken a : c, nosuch
gettoken a : c, match(a_name_much_longer_than_the_limit)
gettoken a : c, qed(q-r)
