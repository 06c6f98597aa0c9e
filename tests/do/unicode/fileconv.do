* File encoding conversion: Latin-1 to UTF-8 and back, reactions to bad
* input, byte-order marks, and conversion of a file into itself.
_ufileconv latin1.txt utf8.txt latin1 utf-8
display r(rc)
type utf8.txt
_ufileconv utf8.txt back.txt utf-8 ISO-8859-1
display r(rc), fileread("back.txt") == fileread("latin1.txt"), fileread("back.txt") != fileread("utf8.txt")
* Invalid input: stop reports the first bad byte, the others go on.
_ufileconv latin1.txt bad.txt utf-8 utf-8 stop
display r(rc)
_ufileconv latin1.txt sub.txt utf-8 utf-8 substitute
display r(rc)
_ufileconv latin1.txt skip.txt utf-8 utf-8 skip
_ufileconv latin1.txt esc.txt utf-8 utf-8 escape
* A character the target cannot take.
_ufileconv utf8.txt ascii.txt utf-8 us-ascii substitute stop
display r(rc)
_ufileconv utf8.txt cesc.txt utf-8 us-ascii substitute cescape
_ufileconv utf8.txt xml.txt utf-8 us-ascii substitute xmldecescape
* Names that are not accepted; the output file is made empty first.
_ufileconv utf8.txt enc.txt utf-8 no-such-encoding
display r(rc)
_ufileconv utf8.txt cb.txt utf-8 latin1 substitute nosuch
display r(rc)
_ufileconv no_such_file.txt out.txt utf-8 latin1
display r(rc)
_ufileconv utf8.txt
* Byte-order marks: added once, dropped on request.
_ufileconv utf8.txt bom.txt utf-8 utf-8 substitute substitute 1
_ufileconv bom.txt bom2.txt utf-8 utf-8 substitute substitute 1
_ufileconv bom.txt nobom.txt utf-8 utf-8 substitute substitute -1
_ufileconv utf8.txt utf16.txt utf-8 UTF-16 substitute substitute 1
display length(fileread("bom.txt")) - length(fileread("utf8.txt")), fileread("bom2.txt") == fileread("bom.txt"), fileread("nobom.txt") == fileread("utf8.txt")
* Into itself, also under another name: the file is converted, not lost.
_ufileconv inplace.txt ./inplace.txt latin1 utf-8
display r(rc)
type inplace.txt
* A failed conversion into itself leaves the file as it was.
_ufileconv inplace.txt inplace.txt utf-8 us-ascii substitute stop
display r(rc)
type inplace.txt
