* characteristics and notes travel with the dataset file in each release
set obs 2
gen x = _n
gen y = 2*_n
notes: about the data
notes x: measured twice
char x[unit] kg
char _dta[source] survey
foreach r in 118 117 115 {
    save c`r', dtaformat(`r') replace
}
foreach r in 118 117 115 {
    use c`r', clear
    notes
    char list
}
* a variable left out of use takes its characteristics with it
use y using c118, clear
char list
shell rm -f c118.dta c117.dta c115.dta
