* Lines and fields longer than the readers' limits.
clear
set obs 2
generate strL s = 600000*"a"
replace s = "ab" in 2
tempfile long
outfile s using "`long'", runtogether
* infix: a line over the record buffer is reported and ends the input.
infix str x 1-5 using "`long'", clear
display _N
* infile keeps whole tokens; insheet cuts a field at 2045 characters.
infile strL x using "`long'", clear
assert x[1] == 600000*"a" & x[2] == "ab"
insheet using "`long'", clear
describe
assert v1[1] == 2045*"a"
* With pipe a token keeps 2047 characters; under version 12, 245.
infile str5 x using "`long'", clear pipe
version 12: infile str5 x using "`long'", clear
