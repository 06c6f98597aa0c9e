* the display layout: asked for, and chosen for wide data
input a b str20 c, clear
1 2 "first"
3 4 "second"
end
list, display
list, display noobs
list, display header(1)
list, display sum
list, linesize(30) display
list a, table
* a wide dataset does not fit one row
input longvariable1 longvariable2 longvariable3 longvariable4 longvariable5 longvariable6 longvariable7, clear
1 2 3 4 5 6 7
8 9 10 11 12 13 14
end
format longvariable* %12.0g
list
list, table
* a table exactly linesize wide stays a table; one column more is a block
input p q r, clear
1 2 3
end
format r %10.0g
list p q, nocompress linesize(30)
list p r, nocompress linesize(30)
