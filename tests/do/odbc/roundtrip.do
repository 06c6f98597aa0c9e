* A table of integers, doubles, text, NULLs and dates read into typed
* variables, through a data source name and through a connection string.
set odbcmgr unixodbc
odbc exec("CREATE TABLE people (id INTEGER, score DOUBLE, name VARCHAR(20), note TEXT, born DATE, seen TIMESTAMP, big BIGINT)"), dsn(kelvotest)
odbc exec("INSERT INTO people VALUES (1, 2.5, 'Ann', 'first', '1990-05-17', '2020-01-02 03:04:05', 9007199254740966)"), dsn(kelvotest)
odbc exec("INSERT INTO people VALUES (2, NULL, 'Bob O''Neil', NULL, NULL, NULL, -5)"), dsn(kelvotest)
odbc exec("INSERT INTO people VALUES (NULL, -1e300, NULL, 'a much longer piece of text than the others', '2000-02-29', '1960-01-01 00:00:00', 95)"), dsn(kelvotest)
odbc load, table(people) dsn(kelvotest)
describe
list
format born %td
display born[1] "  " born[3]
odbc load, table(people) connectionstring("DRIVER=KelvoSQLite;Database=kelvo.db") clear bigintasdouble
describe big
list big, noobs
* A query, with names chosen for the columns it returns.
odbc load who = name n = id, exec("SELECT id, name FROM people WHERE id IS NOT NULL ORDER BY id") dsn(kelvotest) clear
list
* Rows 2 to 3 only.
odbc load in 2/3, table(people) dsn(kelvotest) clear
list id name
* The condition may name the variables being loaded; rows failing it leave
* no observation behind.
odbc load if score < 0 | name == "Ann", table(people) dsn(kelvotest) clear
list id name
odbc load in 2/3 if id == ., table(people) dsn(kelvotest) clear
list id name
odbc load if nosuch > 1, table(people) dsn(kelvotest) clear
describe, short
odbc describe people, dsn(kelvotest)
* Loaded variables survive the command, a prefix and the program that ran it.
program define getpeople
  odbc load id name, table(people) dsn(kelvotest) clear
end
getpeople
describe, short
quietly odbc load score, table(people) dsn(kelvotest) clear
capture noisily odbc load born, table(people) dsn(kelvotest) clear
describe
erase kelvo.db
