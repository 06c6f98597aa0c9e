*! kelvo-bt -q
display "typed"
#delimit ;
display "still typed"
