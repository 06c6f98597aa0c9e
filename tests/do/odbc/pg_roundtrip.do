* The same round trip against a PostgreSQL server.
set odbcmgr unixodbc
clear
input long id double x str10 s byte b
1 0.25 "one" 5
2 . "it's" .
3 -1e100 "" 100
end
generate strL t = "a long text " * 300 in 1
odbc insert, table(kv) dsn(kelvopg) create sqlshow
save orig, replace
odbc describe kv, dsn(kelvopg)
odbc load, table(kv) dsn(kelvopg) clear
describe
list id x s b
foreach v of varlist _all {
  rename `v' db_`v'
}
merge 1:1 _n using orig
assert id == db_id & x == db_x & s == db_s & b == db_b & t == db_t
* A failing statement inside the transaction leaves no row behind.
use orig, clear
replace id = id + 10
replace id = 1 in 3
odbc exec("ALTER TABLE kv ADD PRIMARY KEY (id)"), dsn(kelvopg)
odbc insert id, table(kv) dsn(kelvopg)
odbc exec("SELECT count(*) AS n FROM kv"), dsn(kelvopg)
odbc query kelvopg
odbc load, exec("SELECT 1 AS a; SELECT 2 AS b") dsn(kelvopg) clear multistatement
list
erase orig.dta
