* hexdump: the dump with its repeat marker and ranges, and the analysis of
* line ends, lengths and character classes.
! printf 'Hello, world\n' > hello.txt && head -c 32 /dev/zero >> hello.txt && printf 'tail\tend\r\n' >> hello.txt
hexdump hello.txt
! head -c 16 /dev/zero | tr '\0' A > runs.bin && head -c 48 /dev/zero >> runs.bin && printf 'end' >> runs.bin
hexdump runs.bin
hexdump hello.txt, from(17) to(20)
hexdump hello.txt, from(1) to(16)
hexdump hello.txt, from(20) to(10)
hexdump hello.txt, from(1.5)
hexdump nosuch.txt
hexdump hello.txt, analyze
return list
! printf 'a\r\nb\rc' > ends.txt
hexdump ends.txt, analyze
display r(Windows) " " r(Mac) " " r(Unix) " " r(lnum) " " r(l1) " " r(l2) " " r(l3) " " r(eoleof)
! printf 'x\ty\r\nz\n' > text.txt
hexdump text.txt, tabulate
display r(format) " " r(eoleof) " " r(lnum)
! printf 'caf\310\n' > ext.txt
hexdump ext.txt, results noextended
display r(format) " " r(c200) " " r(c10)
! printf '' > empty.txt
hexdump empty.txt
hexdump empty.txt, analyze
display r(format) " " r(lnum) " " r(eoleof)
