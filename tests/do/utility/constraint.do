* constraint: define, list, drop, free and get, with the number range.
constraint dir
constraint define 1 x1 + x2 = 1
constraint 3 price = weight
constraint 1999 a = 0
constraint def 1998 b = 0
constraint list
constraint dir 1-3
constraint list 3 1998
constraint 2000 x = 1
constraint define 0 x = 1
constraint define abc x = 1
constraint 4 "quoted" = 1
constraint free
display r(free)
constraint get 3
display r(defined) " `r(contents)'"
constraint get 5
display r(defined) " [`r(contents)']"
constraint get 5000
constraint 5
constraint 3
constraint dir
constraint drop 1 1999
constraint dir
constraint drop _all
constraint dir
constraint drop
constraint bogus
