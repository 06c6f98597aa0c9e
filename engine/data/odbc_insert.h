// odbc insert: variables of the dataset written into a table of a data
// source, one row per observation of the range at which `if` holds, after
// creating the table (create) or emptying it (overwrite) when asked.
//
// Values go as parameters of one prepared statement inside one transaction;
// data sources that cannot take that (spreadsheets, dBase) and versions
// before 11 get one statement per row with the values as SQL literals. The
// table and column names are written as delimited identifiers.
//
// Needs: the odbc driver manager and connection state (odbc_manager.h), the
// dataset store, strL values, the standard parse record, the if test.
#pragma once
#include "engine/data/odbc_manager.h"

int odbc_insert(SQLHANDLE env, SQLHANDLE dbc);
