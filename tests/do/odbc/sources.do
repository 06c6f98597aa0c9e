* The data sources, the tables of one and the columns of one table.
* A driver manager that is not there is looked for again next time.
set odbcmgr iodbc
odbc list
set odbcmgr unixodbc
odbc list
odbc list extra
odbc exec(`"CREATE TABLE alpha (a INTEGER, "first name" VARCHAR(8), a_column_name_well_past_thirty_two_chars REAL, "9lives" INTEGER)"'), dsn(kelvotest)
odbc exec(`"INSERT INTO alpha VALUES (1, 'Ann', 0.25, 9)"'), dsn(kelvotest)
odbc exec("CREATE TABLE beta (b INTEGER)"), dsn(kelvotest)
odbc query kelvotest
* Without a name the remembered source serves, also for describe.
odbc query
odbc describe alpha
odbc query, connectionstring("DRIVER=KelvoSQLite;Database=kelvo.db")
odbc query, verbose
odbc query kelvotest, useemptystr
odbc describe beta, useemptystr
odbc query kelvotest, connectionstring("DRIVER=KelvoSQLite;Database=kelvo.db")
odbc describe
odbc describe alpha, connectionstring("DRIVER=KelvoSQLite;Database=kelvo.db")
* A blank in a column name becomes _ with the name as the label; a name
* that cannot be a variable name is replaced.
odbc load, table(alpha) dsn(kelvotest)
describe
list
odbc load a, table(alpha) dsn(kelvotest) clear sqlshow
odbc load a nine = "9lives", table(alpha) dsn(kelvotest) clear
list
odbc load a nine = nolives, table(alpha) dsn(kelvotest) clear
odbc load 9a = a, table(alpha) dsn(kelvotest) clear
* Subcommand words and their abbreviations.
odbc
odbc l
odbc de alpha
odbc lis
odbc frobnicate
erase kelvo.db
