* outsheet and outfile write the data as text; the files are shown below.
clear
input str5 s double x byte g
"ab" 1.5 1
"c d" . 2
`"q"x"' 2 .a
end
label define gl 1 "one" 2 "two"
label values g gl
format x %9.2f
* outsheet: tab-separated, names first, labels and strings quoted; system
* missing empty, .a written.
outsheet using plain
outsheet using labels.csv, comma nolabel
outsheet s g using semi.txt if x < ., delimiter(;) nonames noquote
capture noisily outsheet using plain
display _rc
capture noisily outsheet using other, comma delimiter(;)
display _rc
* outfile: padded to display widths and quoted; comma form; missing codes.
outfile using padded
outfile using commas, comma
outfile using commas_missing, comma missing
outfile s using right, rjs noquote
capture noisily outfile using both, rjs fjs
display _rc
capture noisily outfile using joined, runtogether
display _rc
outfile s using joined, runtogether
* A long observation wraps at 78 columns; wide keeps it on one line.
clear
set obs 1
forvalues i = 1/12 {
  generate double v`i' = `i' * 1000000.5
}
format v* %12.1f
outfile using wrapped
outfile using wide, wide
* The dictionary form reads back through infile.
clear
input str6 name double amount
"Ann" 12.5
"Bob Li" -3
end
label variable amount "Amount due"
outfile using withdict, dictionary
infile using withdict, clear
describe
list
