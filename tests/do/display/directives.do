* Layout directives.
display _dup(3) "ab"
display _dup(3) _char(65)
display _dup(2) _char(233)
display _d(2) 1+1
display _dup(2) "a" "b"
display _dup(0) "a" "b"
display "a" _s(3) "b" _skip "c"
display _dup(2) _skip(2) "a"
display _skip(-3) "a"
display _s(+2) "a"
display _s( 2 ) "a"
display "abc" _col(10) "x"
display _asis "abc" _col(10) "x"
display _asis "é" _col(4) "x"
display _col(-5) "y"
display _asis _col(-5) "y"
display "abc" _n _col(3) "x"
display "x" _n(2) "y"
display _dup(2) _n "z"
display "a" _n(0) "b"
display _n
display _quote "q" _dup(2) _quote
display "a" _continue
display "b" _c
display "c"
display _char(34) _char(126)
display "before" _page "after"
display _p
