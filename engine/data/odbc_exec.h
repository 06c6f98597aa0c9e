// odbc exec and odbc sqlfile: the user's SQL run unchanged against a data
// source (running it is their job), and the rows a statement returns shown
// as one box per row.
//
// exec posts r(r), the rows shown, and r(c), the result columns. A statement
// of an SQL file runs from the end of the previous one up to its own ';'
// outside quotes; text after the last ';' is not run.
//
// Needs: the odbc driver manager and connection state (odbc_manager.h), the
// standard parse record, the output primitives, stored results.
#pragma once
#include <cstddef>
#include <string>

#include "engine/data/odbc_manager.h"

int odbc_exec(SQLHANDLE env, SQLHANDLE dbc);
int odbc_sqlfile(SQLHANDLE env, SQLHANDLE dbc);

// Splits SQL text into statements that end with ';' outside single- or
// double-quoted strings (a quote after a backslash does not count). *pos advances;
// false when no complete statement is left.
bool odbc_next_sql_statement(const std::string &text, size_t *pos, std::string *out);
