* Comment lines, continuation and the ; delimiter in do-files.
display "one" ///
   " two"
display "three" // a trailing comment
/* a block comment
   over lines */ display "four"
display "five" /* inline */ " six"
#delimit ;
display "seven"
  " eight" ;
display "nine" ; display "ten" ;
#delimit cr
display "eleven"
