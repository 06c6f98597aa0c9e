* scalar defines, lists and drops named numbers and strings; a scalar and
* a plain matrix cannot share a name.
scalar x = 2+2
scalar define y = "abc"
scalar de z = x/3
scalar list
scalar list x y
display x*2 " " y
scalar list nothere
scalar d w = 1
scalar drop x
scalar list
scalar drop
scalar drop _all
scalar list
matrix m = (1,2)
scalar m = 5
matrix list m
matrix m = (1,2)
scalar list
display m
version 8.1: scalar t = "abc"
scalar _n = 1
