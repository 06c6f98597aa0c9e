* Literals, separators and string padding.
display "a","b"
display "a""b"
display "a",,"b"
display "a" , , "b"
display
display `"a "b" c"' "d"
display `"x `"nested"' y"'
display "unclosed
display %-5s "ab" "|"
display %~6s "ab" "|"
display %6s "ab" "|"
display %2s "abc" "|"
display %-4s "é" "|"
* the pending format is used by one item only
display %5s "a" "b" "|"
