* Binary handles: fixed-width fields in either byte order, missing codes,
* clamping, strings, and reading back into scalars and macros.
file open b using b.bin, write binary
file write b %1bs (-200) %1bu (300) %2bu (-1) %4b (.) %2b (.a)
file set b byteorder hilo
file write b %2bu (258)
file set b byteorder lohi
file write b %2bu (258) %4s "abcdef" %4s "ab" %4s abc %8z (1.5) %4z (0.25) _dup(2) %1bu (7)
file write b %3q (1)
file write b %1bu 5
file write b %4s (1)
file close b
! od -An -tx1 b.bin
file open b using b.bin, read binary
file read b %1bs s1 %1bu u1 %2bu u2 %4b l1 %2b i1
display s1 " " u1 " " u2 " " l1 " " i1
file set b byteorder 1
file read b %2bu hi
file set b byteorder 2
file read b %2bu lo %4s a %4s b %4s c %8z z8 %4z z4 %1bu d1 %1bu d2
display hi " " lo " [`a'] [`b'] [`c'] " z8 " " z4 " " d1 d2
file read b %4z past
display past " " r(eof)
file close b
