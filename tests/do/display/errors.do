* Bad arguments, formats and expressions.
display _skip(401)
display _dup(0) _skip(400) "|"
display _char(0)
display _char(256)
display _char(65
display _column
display _col(-1000000)
display _dup(-1) "a"
display _dup "a"
display _n(-1)
display _s(2x) "a"
display _s(1000000000000) "a"
display %9.2x 2
display %-9.2fx 2
display nosuchvar
display 2 +
display "a" nosuchvar
display %9.2f
display "a" %9.2f
* A message after text already shown starts a line of its own.
display "ab" + nosuchfn(3)
display "ab" nosuchfn(3) "cd"
quietly display "ab" nosuchfn(3)
