* confirm: each form passes silently or fails with its own code.
confirm existence
display _rc
confirm existence x
confirm names a b _c
confirm names 1a if
confirm names
confirm number 1e3
confirm number 1e3 5
confirm number -2
confirm number abc
confirm number
confirm integer number 4
confirm integer number 2.5
confirm float number 2
set obs 2
generate int i = 1
generate double d = 1.5
generate str20 s = "hello"
generate strL l = "long"
confirm variable i d
generate total = 1
confirm variable tot
confirm var tot, exact
confirm variable d, bogus
confirm variable nothere
confirm variable
confirm numeric variable i d
confirm numeric variable s
confirm string variable s l
confirm str# variable s
confirm str# variable l
confirm int variable i
confirm int variable d
confirm str20 variable s
confirm new variable a b
confirm new variable a b a
confirm new variable i
confirm integer variable i
confirm format %9.2f
confirm format %9.2q
confirm numeric format %9s
confirm string format %9s
confirm date format %tc
confirm date format %9.0g
confirm ts format %d
confirm ts format %tq
confirm format %9.2f junk
confirm format
confirm file abc.txt
confirm file nosuch.txt
confirm new file abc.txt
confirm new file fresh.txt
confirm new file nodir/fresh.txt
confirm file
confirm bogus file abc.txt
confirm bogus
confirm scalar nosc
confirm scalar r(nosc)
confirm scalar
confirm matrix nomat e(b)
confirm matrix e(b)
confirm matrix
sort i
by i: confirm existence x
