* tokenize: positional locals.
local 4 old
local 12 old
tokenize a b c
display `"1=[`1'] 2=[`2'] 3=[`3'] 4=[`4'] 12=[`12']"'
tokenize "a,b", parse(",")
display `"1=[`1'] 2=[`2'] 3=[`3'] 4=[`4']"'
tokenize a,b, parse(",")
tokenize `"a "b c" "" d"'
display `"1=[`1'] 2=[`2'] 3=[`3'] 4=[`4']"'
tokenize x==1
display `"1=[`1'] 2=[`2']"'
tokenize "x==1", parse("=")
display `"1=[`1'] 2=[`2'] 3=[`3']"'
tokenize "a, b", zap
tokenize "a
tokenize
display `"1=[`1']"'
