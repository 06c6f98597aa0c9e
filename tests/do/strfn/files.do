* File functions: reading, writing, testing, decoding read errors.
display filewrite("a.txt","hello")
display filewrite("a.txt","again")
display filewrite("a.txt","hi",1), filewrite("a.txt","!!",2), "[" fileread("a.txt") "]"
display _strisbinary(fileread("a.txt")), filereaderror(fileread("a.txt"))
display "[" fileread("missing.txt") "]", filereaderror(fileread("missing.txt"))
display filewrite("empty.txt",""), "[" fileread("empty.txt") "]", fileexists("empty.txt"), fileexists("."), fileexists("none")
display filereaderror("plain text"), filereaderror("fileread() error abc"), filereaderror("fileread() error 603x")
display filewrite(`""a.txt""',"quoted",1), "[" fileread(`""a.txt""') "]"
display filewrite("nodir/x.txt","a")
* A file larger than any string is refused, not overflowed.
shell truncate -s 2148000000 big.bin
display "[" fileread("big.bin") "]", filereaderror(fileread("big.bin"))
shell rm big.bin
