* The dataset written into a new table and read back equal, with missing
* values, empty and quoted strings, and a long text.
set odbcmgr unixodbc
clear
input byte b int i long l double d str12 s
1 -300 100000 0.5 "plain"
. 7 . -1e-10 ""
3 . 2000000000 . "it's"
end
generate strL t = "short"
replace t = "x" * 3000 in 2
generate keep = _n != 2
odbc insert, table(copy) dsn(kelvotest) create
odbc insert b s if keep, table(copy) dsn(kelvotest) as(b s)
save orig, replace
odbc load, table(copy) dsn(kelvotest) clear
describe
list b i l d s keep
display strlen(t[1]) " " strlen(t[2]) " " t[1]
* The values come back equal in every column.
keep in 1/3
foreach v of varlist _all {
  rename `v' db_`v'
}
merge 1:1 _n using orig
assert b == db_b & i == db_i & l == db_l & d == db_d & s == db_s & t == db_t & keep == db_keep
* overwrite empties the table first; insert is the default.
use orig, clear
odbc insert l s in 3, table(copy) dsn(kelvotest) overwrite sqlshow
odbc exec("SELECT l, s, b FROM copy"), dsn(kelvotest)
display r(r) " rows " r(c) " columns"
odbc insert b, table(copy) dsn(kelvotest) create
odbc insert b, table(copy) dsn(kelvotest) create overwrite
odbc insert b, dsn(kelvotest)
odbc insert b, table("no such") dsn(kelvotest)
display r(sqlerror)
clear
odbc insert, table(copy) dsn(kelvotest)
erase orig.dta
erase kelvo.db
