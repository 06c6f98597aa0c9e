* Number-valued options: bounds, signs, the old forms and seeds.
set adosize 9
set adosize 10
set adosize 10000
set adosize 10001
set adosize
set adosize x
set adosize 500, foo
set maxiter 0
set maxiter 16001
set tolvacache 5001
set linesize 39
set linesize -5
set linesize 40000
set linesize 255
display c(linesize)
set linesize 79
set linesize 80 in 1
set pagesize 0
set pagesize 32001
set textsize 0
set textsize 401
set textsize 100
set more
set more maybe
set more off
set more on
set more 20
set more 20, permanently
set more 30001
set level 95.125
set level 9
set level 99.99
display c(level)
set level 95
set clevel 100
set clevel 80
display c(clevel)
set clevel 95
set seed 12345
set seed -5
set seed
set seed abc
set seed 1 2
set seed 2147483648
set seed0 0
set rngstate Xabcdefabcdefabcdefabcdefabcdef
set timeout1 0
set timeout2 32001
set timeout1 60
set httpproxyport 0
set httpproxyport 32001
set httpproxyport 32000
set httpproxyport 8080, permanently
