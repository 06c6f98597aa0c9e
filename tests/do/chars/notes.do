* notes: numbered notes of the dataset and its variables
set obs 1
generate price = 1
generate weight = 2
notes
notes: first dataset note
notes: second one
notes price: costs money
notes pri: through an abbreviation
note price: third
notes
notes list price
notes price
char list
notes drop _dta in 1
notes
notes renumber _dta
notes list _dta
notes replace price in 2 : replaced text
notes replace price in 9 : none such
notes replace price in 2 text
notes list price
* dropping the highest notes lowers note0; a lower gap stays
notes drop price in 2/l
notes
char list price[]
notes price : spaced colon
notes drop price in 1
char list price[]
notes drop price
notes
char list
* the notes go with their variable
notes price: back again
drop price
char list
* malformed
notes nosuch: x
notes _dta:
notes drop
notes drop _dta in 3/2
notes drop _dta in x
notes renumber
