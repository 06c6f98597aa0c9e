* erase and error: removing files and ending with a chosen return code.
checksum abc.txt, saving(gone.txt)
erase gone.txt
erase gone.txt
rm nosuch.txt
erase http://example.com/x.txt
erase
error 0
error 111
error 2.6
error .
error -5
error 459
error 170
error 950
error 601
error 106
error
error 1+
