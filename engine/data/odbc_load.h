// odbc load: the result of one table or of SQL text, read through an ODBC
// connection, becomes the dataset.
//
// Each result column becomes a variable of the type its SQL type maps to
// (integers byte/int/long, decimals double, text str# or strL, dates and
// times as dates with their formats); values that outgrow the type widen the
// variable while loading, so nothing is cut silently. A NULL is "." in a
// numeric variable and "" in a string one. Columns of unbounded text are
// read piece by piece whatever their length. Any number of columns is
// loaded. A failed load leaves the dataset empty.
//
// Needs: the odbc driver manager and connection state (odbc_manager.h), the
// dataset store, storage-type fitting, labels, date functions.
#pragma once
#include "engine/data/odbc_manager.h"

int odbc_load(SQLHANDLE env, SQLHANDLE dbc);
