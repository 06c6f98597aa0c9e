* Expressions take the default format, trimmed; %fmt applies to the next item.
display 2^10, (-2)^3, (-8)^(1/3), 0^0, 10^-400
display 1/0, .a+1, .a<.b
display 2+2
display = 3*3
display c(pi), _pi
display %9.2f 2
display %10.0g 5
display %-9.2f 2 "|"
display %9.3f 1, 2
display %9.0gc 1234567
display %td 0
display %21x 1
* a string format does not apply to a number: the default, trimmed
display %9s 5 "|"
* a numeric format does not pad a string
display %9.2f "x" "|"
display ="a"+"b"
display ("a"+"b")
display %-5s ("ab") "|"
display %5s ("ab") "|"
quietly display "hidden"
noisily display "shown"
capture display _char(0)
display c(rc)
