* A dataset of every storage type with missing codes, labels, notes and a
* sort order goes out as XML (checked by xmllint) and comes back.
clear
set obs 4
generate byte b = _n
generate int i = _n * 1000 - 2500
generate long l = _n * 100000
generate float f = _n / 10
generate double d = _n * 1.5e-30
generate str12 s = " a<b&c " + string(_n)
generate double when = 20000 + _n
format when %td
replace d = .a in 2
replace f = .z in 3
replace b = . in 4
replace s = `"naïve 'q' "dq""' in 4
label define yesno 1 "yes" 2 "no & <maybe>" .a "missing a"
label values b yesno
label variable i "an <integer>"
label data "the <data> label"
char _dta[note1] "a note & more"
char s[src] "made here"
sort l b
xmlsave out, legible dtd
! xmllint --noout out.xml && echo well-formed
! xmllint --noout --valid out.xml 2>&1 | head -n 3
xmlsave out
xmlsave b s using two, replace
! xmllint --noout two.xml && echo well-formed
! head -c 300 two.xml; echo
clear
xmluse out
describe
list
label list
char list
xmluse out, clear doctype(dta) firstrow sheet(x)
xmluse two, clear
list
* Refusals.
xmlsave out, doctype(xls) replace
xmlsave using three
generate strL big = "x"
xmlsave out, replace
xmlsave b using none if b == 99, replace
! grep -c "<o>" none.xml
xmluse out
xmluse out, clear doctype(xls)
xmluse out, clear doctype(excel)
xmluse nosuch, clear
clear
xmlsave empty
* Damaged documents leave an empty dataset.
! printf '<dta><ds_format>113</ds_format><header><nobs>1</nobs></head></dta>' > bad.xml
xmluse bad, clear doctype(dta)
describe, short
! printf '<?xml version="1.0"?><dta><byteorder>LOHI</byteorder>' > cut.xml
xmluse cut, clear
! printf 'no markup here' > plain.xml
xmluse plain, clear
