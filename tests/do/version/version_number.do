* version: reading the number, the range, and the version text.
version
display r(1), r(2)
version 9
version
version 9.2
version
version 10.1
display c(version)
version 14.20
version
* A trailing point reads as .0; one digit is the units.
version 14.
version
version 1
version
version 9.
display c(version)
* Outside the range: message and 9.
version 14.21
version 15
version 0.5
display c(version)
* Malformed numbers and trailing words: 198.
version 9.123
version 123
version 9a
version 9 x
version 9 :
display c(version)
