* postfile, post and postclose round trip: declarations with their types,
* values stored by each type's rules, blocking, the errors.
tempname h
postfile `h' a b str10 c byte(d e) f using res, replace
postutil describe `h'
post `h' (1) (2.5) ("hi") (300) (2.9) (-2.9)
post `h' (.a) (1e40) ("a long string beyond") (-2.9) (.) (1e10)
postutil dir
postclose `h'
use res, clear
describe
list
* every(1) writes each post at once; a post with too many expressions closes
* the postfile and keeps what was posted before.
postfile p2 x using res2, replace every(1) double
postutil describe p2
post p2 (1)
post p2 (2)
capture noisily post p2 (3) (4)
display _rc
capture noisily postutil describe p2
display _rc
use res2, clear
describe, short
list
postfile p3 x y using res3, replace
post p3 (1) (2)
capture noisily post p3 (1)
display _rc
use res3, clear
list
* Expressions must be in parentheses; one that does not compile is named.
postfile p4 x using res4, replace
capture noisily post p4 1
display _rc
postfile p5 x using res5, replace
capture noisily post p5 (nosuchvar)
display _rc
* Declaration errors; a postfile closed with no observation is a valid file.
capture noisily postfile p6 x x using r6
display _rc
capture noisily postfile p6 strL x using r6
display _rc
capture noisily postfile p6 using r6
display _rc
capture noisily postfile p6 x using r6, every(0)
display _rc
postfile p6 x using r6, replace
capture noisily postfile p6 x using r7, replace
display _rc
postclose p6
use r6, clear
describe, short
capture noisily post nosuch (1)
display _rc
capture noisily postfile p7 _all using r7
display _rc
