* xmlsave doctype(excel): a SpreadsheetML 2003 workbook of names and values
* that xmllint accepts; missing numbers are empty cells.
clear
set obs 3
generate double pi = _pi
generate float h = 2.5
generate int m = -7
generate str10 s = "  a&b  "
replace pi = 1e-30 in 2
replace m = .b in 3
replace s = "" in 3
xmlsave book, doctype(excel)
! xmllint --noout book.xml && echo well-formed
xmlsave pi s using small if _n == 2, doctype(excel) legible replace
! xmllint --noout small.xml && echo well-formed
xmluse book, clear
