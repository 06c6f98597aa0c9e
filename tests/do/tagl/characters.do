* Characters by name and code; entities exist only for graphics.
display "[{c -(}][{c )-}][{c 0x41}][{c 65}][{c 0x7e}][{c 0X41}]"
display "[{c 256}][{c 0x4}][{c 0x414}][{c nosuch}][{c}][{c A B}]"
display "{c TLC}{c -}{c TRC}"
display "{c LT}{c +}{c RT}{c |}"
display "{c BLC}{c BT}{c TT}{c BRC}"
display "[{c 128}][{c 0xe9}][{char a'}][{c e^}][{c o:}][{c ss}]"
display "[{c 0x9f}][{c 169}]"
display "{&alpha} {&Omega} {kvMono:x} {sup:2} {sub:i}"
* A table frame drawn with the line-drawing characters.
display "{c TLC}{hline 6}{c TT}{hline 4}{c TRC}"
display "{c |} name {c |} {ralign 2:7} {c |}"
display "{c BLC}{hline 6}{c BT}{hline 4}{c BRC}"
