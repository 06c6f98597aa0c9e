// The odbc command: the driver manager opened at run time, the connection
// settings kept between commands, connecting and the driver's diagnostics.
//
// The driver manager (unixODBC's libodbc.so, or libiodbc.so under
// `set odbcmgr iodbc`) is looked for on the first odbc command of a run and
// kept open until the program ends; every call goes through the table of
// entry points filled from it. Text is passed through the byte-string entry
// points as UTF-8.
//
// Values the user gives for dsn(), user() and password() may not hold the
// characters that could end them in the connection string (; { }), so no
// value can add a keyword of its own; a password never leaves the connection state except inside
// the string handed to the driver manager.
//
// Return codes: 198 syntax, 101 unknown subcommand, 680 driver manager or an
// entry point missing, 682 a failed driver-manager call (diagnostics shown),
// 683 describing, binding or fetching result columns failed, 909 memory.
//
// Needs: the tokenizer, the standard parse record and option readers, the
// output primitives, stored results, the settings, the dynamic loader.
#pragma once
#include <cstdint>
#include <string>

// The ODBC 3 ABI as the driver manager exports it (LP64: SQLLEN is 8 bytes).
using SQLHANDLE = void *;
using SQLRETURN = int16_t;
using SQLSMALLINT = int16_t;
using SQLUSMALLINT = uint16_t;
using SQLINTEGER = int32_t;
using SQLUINTEGER = uint32_t;
using SQLLEN = int64_t;
using SQLULEN = uint64_t;
using SQLPOINTER = void *;
using SQLCHAR = unsigned char;

constexpr SQLRETURN SQL_SUCCESS = 0;
constexpr SQLRETURN SQL_SUCCESS_WITH_INFO = 1;
constexpr SQLRETURN SQL_NO_DATA = 100;
constexpr SQLRETURN SQL_ERROR = -1;
constexpr SQLSMALLINT SQL_HANDLE_ENV = 1;
constexpr SQLSMALLINT SQL_HANDLE_DBC = 2;
constexpr SQLSMALLINT SQL_HANDLE_STMT = 3;
constexpr SQLLEN SQL_NULL_DATA = -1;
constexpr SQLLEN SQL_NO_TOTAL = -4;
constexpr SQLINTEGER SQL_NTS = -3;

// C types.
constexpr SQLSMALLINT SQL_C_CHAR = 1;
constexpr SQLSMALLINT SQL_C_BINARY = -2;
constexpr SQLSMALLINT SQL_C_LONG = 4;
constexpr SQLSMALLINT SQL_C_SLONG = -16;
constexpr SQLSMALLINT SQL_C_SSHORT = -15;
constexpr SQLSMALLINT SQL_C_DOUBLE = 8;
constexpr SQLSMALLINT SQL_C_TYPE_DATE = 91;
constexpr SQLSMALLINT SQL_C_TYPE_TIME = 92;
constexpr SQLSMALLINT SQL_C_TYPE_TIMESTAMP = 93;

// SQL types.
constexpr SQLSMALLINT SQL_UNKNOWN_TYPE = 0;
constexpr SQLSMALLINT SQL_CHAR_T = 1;
constexpr SQLSMALLINT SQL_NUMERIC_T = 2;
constexpr SQLSMALLINT SQL_DECIMAL_T = 3;
constexpr SQLSMALLINT SQL_INTEGER_T = 4;
constexpr SQLSMALLINT SQL_SMALLINT_T = 5;
constexpr SQLSMALLINT SQL_FLOAT_T = 6;
constexpr SQLSMALLINT SQL_REAL_T = 7;
constexpr SQLSMALLINT SQL_DOUBLE_T = 8;
constexpr SQLSMALLINT SQL_DATE_T = 9;
constexpr SQLSMALLINT SQL_TIME_T = 10;
constexpr SQLSMALLINT SQL_TIMESTAMP_T = 11;
constexpr SQLSMALLINT SQL_VARCHAR_T = 12;
constexpr SQLSMALLINT SQL_TYPE_DATE_T = 91;
constexpr SQLSMALLINT SQL_TYPE_TIME_T = 92;
constexpr SQLSMALLINT SQL_TYPE_TIMESTAMP_T = 93;
constexpr SQLSMALLINT SQL_LONGVARCHAR_T = -1;
constexpr SQLSMALLINT SQL_BINARY_T = -2;
constexpr SQLSMALLINT SQL_VARBINARY_T = -3;
constexpr SQLSMALLINT SQL_LONGVARBINARY_T = -4;
constexpr SQLSMALLINT SQL_BIGINT_T = -5;
constexpr SQLSMALLINT SQL_TINYINT_T = -6;
constexpr SQLSMALLINT SQL_BIT_T = -7;
constexpr SQLSMALLINT SQL_WCHAR_T = -8;
constexpr SQLSMALLINT SQL_WVARCHAR_T = -9;
constexpr SQLSMALLINT SQL_WLONGVARCHAR_T = -10;

struct OdbcDateStruct {
    int16_t year;
    uint16_t month, day;
};
struct OdbcTimeStruct {
    uint16_t hour, minute, second;
};
struct OdbcTimestampStruct {
    int16_t year;
    uint16_t month, day, hour, minute, second;
    uint32_t fraction;
};

// The entry points, filled in this order from the opened library.
struct OdbcApi {
    SQLRETURN (*SQLDataSources)(SQLHANDLE, SQLUSMALLINT, SQLCHAR *, SQLSMALLINT, SQLSMALLINT *,
                                SQLCHAR *, SQLSMALLINT, SQLSMALLINT *);
    SQLRETURN (*SQLDriverConnect)(SQLHANDLE, void *, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT,
                                  SQLSMALLINT *, SQLUSMALLINT);
    SQLRETURN (*SQLDescribeCol)(SQLHANDLE, SQLUSMALLINT, SQLCHAR *, SQLSMALLINT, SQLSMALLINT *,
                                SQLSMALLINT *, SQLULEN *, SQLSMALLINT *, SQLSMALLINT *);
    SQLRETURN (*SQLGetInfo)(SQLHANDLE, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT *);
    SQLRETURN (*SQLTables)(SQLHANDLE, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *,
                           SQLSMALLINT, SQLCHAR *, SQLSMALLINT);
    SQLRETURN (*SQLColumns)(SQLHANDLE, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *,
                            SQLSMALLINT, SQLCHAR *, SQLSMALLINT);
    SQLRETURN (*SQLExecDirect)(SQLHANDLE, SQLCHAR *, SQLINTEGER);
    SQLRETURN (*SQLColAttribute)(SQLHANDLE, SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT,
                                 SQLSMALLINT *, SQLLEN *);
    SQLRETURN (*SQLPrepare)(SQLHANDLE, SQLCHAR *, SQLINTEGER);
    void *wide[9];  // the UTF-16 entry points: required, not called
    SQLRETURN (*SQLDisconnect)(SQLHANDLE);
    SQLRETURN (*SQLAllocHandle)(SQLSMALLINT, SQLHANDLE, SQLHANDLE *);
    SQLRETURN (*SQLFreeHandle)(SQLSMALLINT, SQLHANDLE);
    SQLRETURN (*SQLFreeStmt)(SQLHANDLE, SQLUSMALLINT);
    SQLRETURN (*SQLBindCol)(SQLHANDLE, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN *);
    SQLRETURN (*SQLGetData)(SQLHANDLE, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN *);
    SQLRETURN (*SQLBindParameter)(SQLHANDLE, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT,
                                  SQLULEN, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN *);
    SQLRETURN (*SQLFetch)(SQLHANDLE);
    SQLRETURN (*SQLSetEnvAttr)(SQLHANDLE, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    SQLRETURN (*SQLSetConnectAttr)(SQLHANDLE, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    SQLRETURN (*SQLSetStmtAttr)(SQLHANDLE, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    SQLRETURN (*SQLNumResultCols)(SQLHANDLE, SQLSMALLINT *);
    SQLRETURN (*SQLGetDiagRec)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR *, SQLINTEGER *,
                               SQLCHAR *, SQLSMALLINT, SQLSMALLINT *);
    void *SQLError;
    SQLRETURN (*SQLCloseCursor)(SQLHANDLE);
    void *SQLBrowseConnect;
    SQLRETURN (*SQLEndTran)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT);
    SQLRETURN (*SQLExecute)(SQLHANDLE);
};

extern OdbcApi odbc_api;
extern int16_t odbc_last_rc;

// Limits of the remembered settings (bytes, NUL excluded).
constexpr int ODBC_DSN_MAX = 5286;
constexpr int ODBC_CONNSTR_MAX = 5285;
constexpr int ODBC_AUTH_MAX = 245;
constexpr int ODBC_SETAUTH_MAX = 30;
constexpr int ODBC_TABLE_NAME_MAX = 128;
constexpr int ODBC_NAME_BUF = 129;
constexpr int ODBC_INFO_BUF = 5300;

struct OdbcConnectState {
    std::string dsn;
    std::string connection_string;
    std::string user;
    std::string password;
    SQLUSMALLINT driver_completion = 0;
    std::string auth_user;
    std::string auth_password;
};
extern OdbcConnectState odbc_connect_state;

// The built-in command odbc.
int odbc_cmd(int mode);

// One word of the user's: "k", or a quoted text's content.
std::string odbc_token_text(const char *tok);

// Data-source options of load, insert, exec and sqlfile, read from the
// standard parse record: dsn(), connectionstring(), user(), password(),
// dialog(). require_given: the data source must be named in this command
// (else the remembered dsn may serve). 0 or 198 after the message.
struct ParseRecord;
struct Tokenizer;
int odbc_parse_source_options(Tokenizer *t, ParseRecord *rec, bool require_given);
// user(), password() and dialog() only. 0 or 198.
int odbc_parse_auth_options(Tokenizer *t, ParseRecord *rec);
// Takes the run's credentials when none were given, else keeps these.
void odbc_exchange_credentials();
// Builds the connection string from the state.
std::string odbc_build_connection_string();
// Connects dbc; 0, or 682 after the diagnostics (dbc left disconnected).
int odbc_connect(SQLHANDLE dbc);
// Connects and allocates a statement handle: 0, or 682 after the diagnostics
// with nothing held.
int odbc_connect_stmt(SQLHANDLE dbc, SQLHANDLE *stmt);
// Unbinds the result columns of stmt (a driver manager may lack the call).
void odbc_unbind(SQLHANDLE stmt);
// Frees stmt (when set) and disconnects dbc.
void odbc_release(SQLHANDLE dbc, SQLHANDLE *stmt);
// Shows and records the diagnostics of a failed call.
void odbc_report_diagnostics(SQLSMALLINT type, SQLHANDLE h);
// Shows the text as an error-class line; returns rc.
int odbc_error_text(const char *text, int rc);
// SQLGetInfo text answer, "" when the call fails.
std::string odbc_get_info_text(SQLHANDLE dbc, SQLUSMALLINT what);
// The driver's name, lower-cased, is "monetdb": it wants empty strings, not
// nulls, for the catalog arguments.
bool odbc_driver_is_monetdb(SQLHANDLE dbc);
// A name as an SQL delimited identifier: "a""b".
std::string odbc_quote_identifier(const std::string &name);
inline bool odbc_ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }
inline bool odbc_ok_or_nodata(SQLRETURN r) { return odbc_ok(r) || r == SQL_NO_DATA; }
