* Regular expressions: the byte family and the Unicode family.
display regexm("abc123","([a-z]+)([0-9]+)"), "[" regexs(2) "][" regexs(0) "][" regexs(1) "]"
display "[" regexs(3) "]"
display "[" regexs(11) "]"
display "[" regexs(-1) "]"
display "[" regexr("a-b-c","-","+") "][" regexr("abc","b","\1") "][" regexr("abc","x","y") "][" regexr("aaa","a*","") "]"
* regexr leaves nothing for regexs.
display "[" regexs(0) "]"
display regexm("abc","(b") "[" regexs(0) "]"
display regexm("abc","b") regexm("abc","*b") regexm("","^$") regexm("x","a|b|")
display "[" regexr("abc","[z-a]","y") "]"
set obs 3
gen s = "id" + string(_n) + "-x"
* Each observation's match is read right after it is made.
gen t = regexs(0) if regexm(s, "[0-9]+")
* A second pass reads what the last match of the first left.
gen m = regexm(s, "[0-9]+")
gen u = regexs(0) if m
list, noobs
* Unicode family.
display ustrregexm("ABC","abc"), ustrregexm("ABC","abc",1), ustrregexm("abc","(a"), ustrregexm("abc","b",.)
display ustrregexm("año 2024","([0-9]+)"), "[" ustrregexs(1) "][" ustrregexs(0) "][" ustrregexs(5) "]"
display "[" ustrregexra("a-b-c","-","+") "][" ustrregexrf("a-b-c","-","+") "][" ustrregexra("ab","[ab]","$0$0") "][" ustrregexra("ABa","a","x",1) "][" ustrregexra("abc","(","x") "]"
display "[" regexr("a.b.c","\.","-") "][" ustrregexra("a.b.c","\.","-") "]"
