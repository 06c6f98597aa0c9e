* insheet: values against R's read.csv of the same file (quoted fields,
* embedded commas and doubled quotes, empty fields, UTF-8, no final line end).
insheet using fixtures/mixed.csv
describe
do fixtures/mixed_check.do
* What outsheet writes of them reads back to the same values.
outsheet using mixed_out.csv, comma
insheet using mixed_out.csv, clear
do fixtures/mixed_check.do

* The first row is names when a column is numeric below it only.
insheet using fixtures/header.csv, clear
describe
* Numbers only: no header, v1...; types from the values (float, long).
insheet using fixtures/numbers.raw, clear
describe
list
insheet using fixtures/numbers.raw, clear double
describe
* Headings become names (label kept when they differ); a repeated name gets
* v#; missing codes; CR LF ends; an empty line and leading blanks skipped; a
* short row leaves the last column empty.
insheet using fixtures/heads.csv, clear
describe
list
insheet using fixtures/heads.csv, clear case
describe
* Tabs and commas on every line: the first row whose counts differ in one
* decides (more commas: tab; more tabs: comma); differing in both, 615.
insheet using fixtures/tabcomma.raw, clear
describe
insheet using fixtures/tabcomma2.raw, clear
describe
* A quoted field may hold a line end (read as a blank) or the delimiter.
insheet using fixtures/multiline.csv, clear
list
insheet using fixtures/semi.raw, clear delimiter(;)
list
* A variable list names the columns; one too many or too few is refused.
insheet first second using fixtures/header.csv, clear
describe
capture noisily insheet a b c using fixtures/header.csv, clear
display _rc
capture noisily insheet a using fixtures/header.csv, clear
display _rc
capture noisily insheet int a b using fixtures/header.csv, clear
display _rc
* Failures and conflicts.
capture noisily insheet using fixtures/undecided.raw, clear
display _rc
capture noisily insheet using fixtures/blank.raw, clear
display _rc
capture noisily insheet using fixtures/header.csv, tab comma clear
capture noisily insheet using fixtures/header.csv, tab delimiter(;) clear
capture noisily insheet using fixtures/header.csv, comma delimiter(;) clear
capture noisily insheet using fixtures/header.csv, nonames case clear
capture noisily insheet using fixtures/nosuch.csv, clear
display _rc
insheet using fixtures/header.csv, clear
capture noisily insheet using fixtures/header.csv
display _rc
