// odbc list, query and describe: the configured data sources, the tables of
// one source and the columns of one table, each shown with links to the
// next step.
//
// Needs: the odbc driver manager and connection state (odbc_manager.h), the
// standard parse record, the output primitives.
#pragma once
#include "engine/data/odbc_manager.h"

int odbc_list(SQLHANDLE env, SQLHANDLE dbc);
int odbc_query(SQLHANDLE env, SQLHANDLE dbc);
int odbc_describe(SQLHANDLE env, SQLHANDLE dbc);
