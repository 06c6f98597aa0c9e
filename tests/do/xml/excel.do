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
* Reading back: the names row decides the types unless firstrow is given.
xmluse book, clear
xmluse book, clear missing
list
xmluse book, clear firstrow
describe
list
xmluse book, clear firstrow nocompress allstring
describe
xmluse book, clear firstrow cells(B1:C3)
list
xmluse book, clear firstrow cells(B2:C9)
list
xmluse book, clear cells(x)
xmluse book, clear sheet(Other)
describe, short
xmluse book, clear doctype(dta)
! printf '<?xml version="1.0"?>\n<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">\n<Worksheet ss:Name="S"><Table ss:ExpandedColumnCount="3" ss:ExpandedRowCount="2">\n<Row><Cell><Data ss:Type="String">when</Data></Cell><Cell ss:Index="3"><Data ss:Type="String">n</Data></Cell></Row>\n<Row><Cell><Data ss:Type="DateTime">2010-03-15T00:00:00.000</Data></Cell><Cell ss:Index="3"><Data ss:Type="Number">4</Data></Cell></Row>\n</Table></Worksheet></Workbook>\n' > dates.xml
xmluse dates, clear firstrow
describe
list
