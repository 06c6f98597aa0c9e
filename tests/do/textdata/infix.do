* infix: fixed columns typed inline or kept in a dictionary file.
infix id 1-3 str name 4-13 age 14-15 using fixtures/fixed.raw
describe
list
* Equal shares of a column range; a range the group does not divide: 614.
infix x1-x5 1-10 using fixtures/ends.raw, clear
list
capture noisily infix x1-x5 1-9 using fixtures/ends.raw, clear
display _rc " " c(k)
* One column makes a byte, whatever type was asked for; str over 2045 is strL.
infix double x 5 using fixtures/fixed.raw, clear
infix str s 1-3000 using fixtures/fixed.raw, clear
describe
* Records per observation by "lines" or "/"; when the file ends inside an
* observation, 612 is shown and the observation kept (rc 0).
infix 2 lines 1: a 1-3 2: b 1-3 using fixtures/fixed.raw, clear
list
infix a 1-3 / b 1-3 using fixtures/fixed.raw in 2, clear
list
infix a 1-3 / / b 1-3 using fixtures/fixed.raw, clear
list
* The first records skipped; CR LF, lone CR and CR CR end records; a tab
* moves to the next multiple of 8.
infix 3 first str a 1-8 using fixtures/ends.raw, clear
list
infix str a 9-11 using fixtures/fixed.raw in 4, clear
list
* A dictionary file, with the data named in it or given by using().
infix using fixtures/ages, clear
list
infix using fixtures/ages, using(fixtures/fixed.raw) clear
list
* Errors leave no variables.
capture noisily infix id 1-3 using fixtures/fixed.raw
display _rc
clear
capture noisily infix id 0-3 using fixtures/fixed.raw
display _rc " " c(k)
capture noisily infix using fixtures/notinfix
display _rc " " c(k)
