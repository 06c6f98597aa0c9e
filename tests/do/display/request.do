* Keyboard lines into macros: in batch runs _request reads nothing.
global x "old"
display "name? " _request(x)
display "[$x]"
display _r(_loc) "after"
display "[`loc']"
display _request x
display _request(1bad)
display _r(y
display _request2
