* SQL run unchanged, one statement or a file of them, rows shown as boxes.
set odbcmgr unixodbc
* ';' inside quotes does not end a statement; the text after the last ';' is
* not run.
odbc sqlfile("script.sql"), dsn(kelvotest)
odbc exec("DROP TABLE t"), dsn(kelvotest)
odbc sqlfile("script.sql"), dsn(kelvotest) loud
odbc exec("SELECT count(*) AS n FROM t"), dsn(kelvotest)
odbc exec("SELECT k, v, NULL AS nada, '' AS empty FROM t WHERE k < 3 ORDER BY k"), dsn(kelvotest)
display r(r) " " r(c)
odbc exec("UPDATE t SET v = 'z' WHERE k = 99"), dsn(kelvotest)
display r(r) " " r(c)
* A value wider than the box wraps inside it.
odbc exec("SELECT printf('%.150c', 'w') AS wide"), dsn(kelvotest)
* A result with no rows, loaded, makes the variables and no observations.
odbc load, exec("SELECT * FROM t WHERE k > 100") dsn(kelvotest)
describe, short
* Two statements under multistatement: the second one's result is loaded.
odbc load, exec("CREATE TABLE u (x INTEGER); SELECT k * 10 AS x FROM t") dsn(kelvotest) multistatement clear
list
* Errors.
odbc exec, dsn(kelvotest)
odbc exec("SELECT 1")
odbc exec("SELECT 1"), dsn(kelvotest) connectionstring("DRIVER=KelvoSQLite")
odbc exec("SELECT nonsense FROM nowhere"), dsn(kelvotest)
display r(sqlerror)
odbc sqlfile, dsn(kelvotest)
odbc sqlfile("nosuch.sql"), dsn(kelvotest)
odbc exec("SELECT 1"), dsn(kelvotest) dialog(sometimes)
odbc exec("SELECT 1"), dsn(kelvotest) bogus
erase kelvo.db
