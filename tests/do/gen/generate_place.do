* before() and after() place the new variable; a failed generate leaves none.
set obs 2
generate a = 1
generate b = 2
generate c = 3, before(a)
generate d = 4, after(a)
generate e = 5, b(a) a(b)
generate f = 6, after(b)
list
