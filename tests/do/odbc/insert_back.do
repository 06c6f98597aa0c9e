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
* Rows in blocks of 1000: 2500 rows, an if that holds for some, an in range.
clear
set obs 2500
generate long k = _n
generate double h = _n / 4
generate str3 c = string(mod(_n, 7))
replace h = . in 1000
odbc insert, table(blocks) dsn(kelvotest) create block
odbc insert if mod(k, 3) == 0 in 501/1500, table(blocks) dsn(kelvotest) block
odbc exec("SELECT count(*) AS n, sum(k) AS sk, sum(h) AS sh, count(h) AS nh, sum(c = '6') AS n6 FROM blocks"), dsn(kelvotest)
generate strL l = "long"
odbc insert k l in 1/2, table(blocks2) dsn(kelvotest) create block
* The literal form, for versions before 11.
clear
input double d long n str5 s
0.5 7 "a'b"
. . ""
end
version 10: odbc insert, table(lit) dsn(kelvotest) create sqlshow
version 10: odbc insert, table(lit) dsn(kelvotest) quoted sqlshow
odbc exec("SELECT * FROM lit"), dsn(kelvotest)
clear
odbc insert, table(copy) dsn(kelvotest)
erase orig.dta
erase kelvo.db
