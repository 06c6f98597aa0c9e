* infile with a dictionary: types, input formats, columns, labels.
infile using fixtures/people
describe
list
* Implied decimals, %S keeps blanks, _column and _skip, two lines per
* observation with _lines and _line.
infile using fixtures/formats, clear
describe
list
display "[" raw[1] "]"
* The data in another file: named in the dictionary or by using().
infile using fixtures/named, clear
list
infile using fixtures/named, using(fixtures/other) clear
list
* automatic makes value-label codes of texts.
infile using fixtures/auto, clear automatic
list, nolabel
label list
describe
* Invalid dictionaries leave nothing behind.
capture noisily infile using fixtures/bad_lines, clear
display _rc " " c(k)
capture noisily infile using fixtures/bad_label, clear
display _rc " " c(k)
capture noisily infile using fixtures/infixdct, clear
display _rc " " c(k)
capture noisily infile using fixtures/missingdata, clear
display _rc " " c(k)
capture noisily infile using fixtures/badfmt, clear
display _rc " " c(k)
* EBCDIC records (made by dd conv=ebcdic): record mark 0x25, translated.
infile using fixtures/ebcdic, using(fixtures/ebcdic.raw) ebcdic clear
list
