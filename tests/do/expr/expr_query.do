* expr_query compiles an expression without running it and reports its
* result type and the variables it refers to in r().
expr_query 1+1
display "[`r(type)'] [`r(varnames)']"
expr_query = 2^3^2 == 64
display "[`r(type)'] [`r(varnames)']"
expr_query "a" + "b"*2
display "[`r(type)'] [`r(varnames)']"
expr_query substr("abc", 2, 1) + string(1)
display "[`r(type)']"
expr_query cond(1, "x", "y") == "x" & inlist(2, 1, 2, 3)
display "[`r(type)']"
* Stored results are read when the expression is compiled.
expr_query r(type) + "!"
display "[`r(type)']"
expr_query r(nosuch) + maxint() + c(version)
display "[`r(type)']"
* A value-label text that no label holds is a missing literal, with a note.
expr_query "abc":nolabel + 1
display "[`r(type)']"
* Errors keep r() as it was.
expr_query nosuch + 1
expr_query foo(1)
expr_query "a" - "b"
expr_query "a" == 1
expr_query (1 + 2
expr_query 1 + 2)
expr_query "abc
expr_query 1 +
expr_query max(1)
expr_query missing(missing(1))
expr_query ty(2000)
expr_query Ftail(1, 2)
expr_query c(nosuch)
expr_query L.x
expr_query 1 2
expr_query
display "[`r(type)']"
