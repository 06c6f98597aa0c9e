* _export_delimited: delimiters, quoting, labels, number forms.
clear
set obs 3
generate str12 s = `"say "hi" now"'
replace s = "a,b" in 2
replace s = "plain" in 3
generate double d = 0.1
replace d = . in 2
replace d = .a in 3
generate float f = 0.1
generate byte yn = _n > 1
label define yn 0 "no" 1 "yes"
label values yn yn
generate long day = 21915
format day %td
generate strL sl = `"long "q", here"'
_export_delimited using plain
type plain.csv
_export_delimited s yn using opts.csv, nolabel tab nonames
type opts.csv
_export_delimited s d using opts.csv, replace delimiter(";x") quote
type opts.csv
_export_delimited s sl using opts.csv, replace noquote
type opts.csv
_export_delimited s using opts.csv, replace noexceldquotes
type opts.csv
_export_delimited d f using opts.csv, replace datafmt
type opts.csv
_export_delimited using opts.csv if d == 7, replace
type opts.csv
* Numbers keep a period under the decimal-comma setting.
set dp comma
_export_delimited d using opts.csv in 1, replace
set dp period
type opts.csv
* Refusals; the file is not touched.
_export_delimited using plain, comma delimiter(;)
_export_delimited using plain, tab delimiter(;)
_export_delimited using plain, tab comma
_export_delimited using plain
_export_delimited using plain, bogus
