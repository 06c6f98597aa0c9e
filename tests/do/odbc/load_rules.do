* Rules of odbc load: the data in memory, widening while loading, the
* options that go together, and credentials that cannot add keywords.
set odbcmgr unixodbc
odbc exec(`"CREATE TABLE w (t INTEGER, s VARCHAR(4), tm TIME, ts TIMESTAMP, b BLOB)"'), dsn(kelvotest)
odbc exec(`"INSERT INTO w VALUES (5, 'ab', '13:45:30', '2021-06-30 23:59:59', x'00ff')"'), dsn(kelvotest)
odbc exec(`"INSERT INTO w VALUES (2147483621, 'a longer text', NULL, NULL, NULL)"'), dsn(kelvotest)
odbc exec(`"INSERT INTO w VALUES (NULL, NULL, '00:00:01', '1959-12-31 23:59:59', x'41')"'), dsn(kelvotest)
* The integer that does not fit a long turns the variable into a double;
* the text wider than the column's size widens the string.
odbc load, table(w) dsn(kelvotest)
describe
list t s tm ts
display %15.0f t[2] "  " tm[1] "  " tm[3] "  " %15.0f ts[1] "  " ts[3]
display strlen(b[1]) " " b[3]
* A value longer than any str# turns the variable into a strL.
odbc exec(`"CREATE TABLE lv (s VARCHAR(10))"'), dsn(kelvotest)
odbc exec(`"INSERT INTO lv VALUES ('short'), (printf('%.3000c', 'y'))"'), dsn(kelvotest)
odbc load, table(lv) dsn(kelvotest) clear
describe s
display strlen(s[1]) " " strlen(s[2]) " " substr(s[2], 2999, 2)
* As many columns as the dataset can take; one more is refused cleanly.
local sql "SELECT 1 AS c1"
forvalues k = 2/120 {
  local sql "`sql', `k' AS c`k'"
}
odbc load, exec("`sql'") dsn(kelvotest) clear
display c(k) " " c1[1] " " c120[1]
odbc load, exec("`sql', 121 AS c121") dsn(kelvotest) clear
display c(k)
odbc load, table(w) dsn(kelvotest) clear
* Data in memory.
odbc load, table(w) dsn(kelvotest)
* Dates and times as text, everything as text.
odbc load, table(w) dsn(kelvotest) clear datestring
describe tm ts
odbc load, table(w) dsn(kelvotest) clear allstring
describe t
list t in 2
* Option conflicts.
odbc load, dsn(kelvotest) clear
odbc load, table(w) exec("SELECT 1") dsn(kelvotest) clear
odbc load, table(w) dsn(kelvotest) connectionstring("DRIVER=KelvoSQLite") clear
odbc load, table(w) dsn(kelvotest) clear multistatement
odbc load, exec("SELECT 'x'") dsn(kelvotest) clear bigintasdouble lowercase noquote
odbc load, table(w) clear dsn(nosuchsource)
display r(sqlerror)
* A statement that returns no result.
odbc load, exec("UPDATE w SET t = t") dsn(kelvotest) clear
* A big integer that a double cannot hold exactly.
odbc exec(`"CREATE TABLE bi (v BIGINT)"'), dsn(kelvotest)
odbc exec(`"INSERT INTO bi VALUES (9007199254740967)"'), dsn(kelvotest)
odbc load, table(bi) dsn(kelvotest) clear
list
odbc load, table(bi) dsn(kelvotest) clear bigintasdouble
describe, short
* A user name cannot end its own value and add keywords.
odbc load, table(w) dsn(kelvotest) clear user("x;DATABASE=evil.db")
odbc load, table(w) dsn(kelvotest) clear password("}")
odbc load, table(w) dsn("kelvotest;DATABASE=evil.db") clear
* _setauth keeps a user for later commands; names over 30 bytes are refused.
odbc _setauth "a user" secret
odbc load, table(w) dsn(kelvotest) clear
odbc _setauth abcdefghijklmnopqrstuvwxyz01234
odbc _setauth abcdefghijklmnopqrstuvwxyz0123 abcdefghijklmnopqrstuvwxyz01234
odbc _setauth a b c
odbc _setauth
erase kelvo.db
