* Text handles: writing with layout directives, reading lines with their
* line-end status, seeking, and the handle checks.
file open out using t.txt, write
file write out "a" _n(2) "b" _n _dup(3) "ab" _n _dup(2) _dup(3) "x" _n
file write out _col(10) "x" _n "twelve bytes" _col(10) "y" _n
file write out (3) "|" %5.2f (3) "|" %-6s ("ab") "|" %~6s ("ab") "|" _tab "t" _skip(2) "s" _char(65) _n
file seek out q
display r(loc)
file query
return list
file close out
type t.txt
* Line ends of every kind, and a last line without one.
! printf 'a\r\nb\rc\nd' > ends.txt
file open in using ends.txt, read
forvalues i = 1/5 {
  file read in line
  display `"[`line']"' " " r(status) " " r(eof)
}
file close in
* A line longer than a macro can hold comes back split: the rest is the
* 60000 bytes less line_max - 1.
! head -c 60000 /dev/zero | tr '\0' x > long.txt && printf '\n' >> long.txt
file open in using long.txt, read
file read in line
display r(status)
file read in line
display r(status) " " strlen(`"`line'"')
file close in
! rm long.txt
* Seeks and errors.
! printf '12345' > five.txt
file open h using five.txt, read text
file seek h 10
file seek h 3
display r(loc)
file read h line
display "`line'"
file seek h eof
display r(loc)
file set h byteorder lohi
file write h "x"
file open h using five.txt, read
file open 2bad using five.txt, read
file close h
file close h
file open h using five.txt, write
file open h using nosuch/dir.txt, read
file open h using five.txt
file open h using five.txt, read replace
file open h using ap.txt, write append
file write h "one" _n
file seek h q
file close h
file open h using ap.txt, write append
file write h "two" _n
file close h
type ap.txt
* Read and write on one handle: a missing file is created.
file open rw using rw.txt, read write
file write rw "hello" _n
file seek rw tof
file read rw line
display "`line'"
file close rw
file bogus
* A handle named by a temporary name closes, flushed, with its program.
program define tmpfile
  tempname h
  file open `h' using tmp.txt, write replace
  file write `h' "kept" _n
end
tmpfile
file query
type tmp.txt
