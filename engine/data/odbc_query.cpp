#include "engine/data/odbc_query.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr SQLUSMALLINT SQL_FETCH_NEXT = 1;
constexpr SQLUSMALLINT SQL_DATABASE_NAME = 16;
constexpr SQLUSMALLINT SQL_SERVER_NAME = 13;
constexpr SQLSMALLINT DSN_BUF = 129;
constexpr SQLSMALLINT DESC_BUF = 256;
constexpr int DESC_SHOWN_MAX = 43;
constexpr int LIST_NAME_COLUMN = 35;
constexpr int DESCRIBE_TYPE_COLUMN = 44;
constexpr int DESCRIBE_NAME_SHOWN = 32;
constexpr int RC_ODBC_CALL = 682;
constexpr SQLUSMALLINT COL_TABLE_SCHEM = 2;
constexpr SQLUSMALLINT COL_TABLE_NAME = 3;
constexpr SQLUSMALLINT COL_COLUMN_NAME = 4;
constexpr SQLUSMALLINT COL_TYPE_NAME = 6;

void hline() {
    out_tagl("{hline 79}");
    out_newline();
}

// Text shown inside a link: braces and quotes would end the directive.
std::string link_safe(const std::string &s) {
    std::string out;
    for (char c : s)
        if (c != '{' && c != '}' && c != '"') out += c;
    return out;
}

// Text shown as a tagl result: braces would open directives.
void result_text(const std::string &s) {
    const uint8_t cls = out_class;
    out_class = OUT_RESULT;
    out_text(s.c_str());
    out_class = cls;
}

int parse_rest(ParseRecord *rec) {
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    return parse_std_syntax(&cmd_tok, rec);
}

}  // namespace

int odbc_list(SQLHANDLE env, SQLHANDLE /*dbc*/) {
    if (*tok_get(&cmd_tok, tok_delims)) return odbc_error_text("invalid syntax", 198);
    const uint8_t cls = out_class;
    out_newline();
    out_class = OUT_TEXT;
    out_text("Data Source Name");
    out_spaces(LIST_NAME_COLUMN - 16);
    out_text("Driver");
    out_newline();
    hline();
    for (;;) {
        SQLCHAR name[DSN_BUF] = {0}, desc[DESC_BUF] = {0};
        SQLSMALLINT l1 = 0, l2 = 0;
        const SQLRETURN r =
            odbc_api.SQLDataSources(env, SQL_FETCH_NEXT, name, DSN_BUF, &l1, desc, DESC_BUF, &l2);
        if (!odbc_ok(r)) break;
        const std::string n = reinterpret_cast<char *>(name);
        const std::string safe = link_safe(n);
        out_tagl(("{kelvo odbc query \"" + safe + "\", dialog(complete):" + safe + "}").c_str());
        const int pad = LIST_NAME_COLUMN - static_cast<int>(safe.size());
        if (pad > 0) out_spaces(pad);
        std::string d = reinterpret_cast<char *>(desc);
        if (d.size() > DESC_SHOWN_MAX) d.resize(DESC_SHOWN_MAX);
        out_text(d.c_str());
        out_newline();
    }
    hline();
    out_class = cls;
    return 0;
}

int odbc_query(SQLHANDLE /*env*/, SQLHANDLE dbc) {
    auto &cs = odbc_connect_state;
    const char *tok = tok_get(&cmd_tok, tok_delims);
    bool connstr_mode = false;
    if (std::strcmp(tok, ",") == 0) {
        tok_unget(&cmd_tok);
        cs.dsn.clear();
        connstr_mode = true;
    } else if (!*tok) {
        if (cs.dsn.empty()) return odbc_error_text("no DataSourceName specified", 198);
    } else {
        const std::string name = odbc_token_text(tok);
        if (name.empty() && cs.dsn.empty()) return odbc_error_text("no DataSourceName specified", 198);
        if (name.size() > ODBC_DSN_MAX) return odbc_error_text("DataSourceName too long", 198);
        if (!name.empty()) {
            cs.dsn = name;
            cs.connection_string.clear();
        }
    }
    ParseRecord *rec = &cmd_parse;
    if (int rc = parse_rest(rec)) return rc;
    Tokenizer *t = &cmd_tok;
    const bool verbose = opt_switch(t, rec, "verbose", 4, 0) == 1;
    const bool emptystr = opt_switch(t, rec, "useemptystr", 7, 0) == 1;
    const bool schema = opt_switch(t, rec, "schema", 4, 0) == 1;
    std::vector<char> conn(ODBC_CONNSTR_MAX + 1);
    opt_words(t, rec, "connectionstring", 4, conn.data(), ODBC_CONNSTR_MAX + 1, 1);
    if (conn[0]) cs.connection_string = conn.data();
    if (int rc = odbc_parse_auth_options(t, rec)) return rc;
    if (int rc = opt_check_leftover(t, rec)) return rc;
    if (connstr_mode && cs.connection_string.empty())
        return odbc_error_text("Must specify either a \"dsn\" or connectionstring()", 198);
    if (!cs.connection_string.empty() && !cs.dsn.empty())
        return odbc_error_text("\"DataSourceName\" and connectionstring() are mutually exclusive", 198);
    odbc_exchange_credentials();
    if (int rc = odbc_connect(dbc)) return rc;
    SQLHANDLE stmt = nullptr;
    char dbname[255] = {0};
    SQLSMALLINT len = 0;
    odbc_last_rc = odbc_api.SQLGetInfo(dbc, SQL_DATABASE_NAME, dbname, sizeof dbname, &len);
    if (!odbc_ok(odbc_last_rc)) {
        odbc_report_diagnostics(SQL_HANDLE_DBC, dbc);
        odbc_release(dbc, nullptr);
        return RC_ODBC_CALL;
    }
    dbname[sizeof dbname - 1] = 0;
    odbc_last_rc = odbc_api.SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    if (!odbc_ok(odbc_last_rc)) {
        odbc_report_diagnostics(SQL_HANDLE_DBC, dbc);
        stmt = nullptr;
        odbc_release(dbc, nullptr);
        return RC_ODBC_CALL;
    }
    const std::string server = odbc_get_info_text(dbc, SQL_SERVER_NAME);
    if (server == "EXCEL" || server == "DBASE") {
        // These sources list their sheets and files only by pattern.
        SQLCHAR all[] = "%";
        odbc_last_rc = odbc_api.SQLTables(stmt, nullptr, 0, nullptr, 0, all, SQL_NTS, nullptr, 0);
    } else {
        std::string types = verbose ? "'ALIAS','NICKNAME','TABLE','TYPED TABLE','TYPED VIEW','VIEW'" : "TABLE";
        SQLCHAR empty[] = "";
        SQLCHAR *e = emptystr || odbc_driver_is_monetdb(dbc) ? empty : nullptr;
        odbc_last_rc = odbc_api.SQLTables(stmt, e, 0, e, 0, e, 0, reinterpret_cast<SQLCHAR *>(types.data()), SQL_NTS);
    }
    if (!odbc_ok(odbc_last_rc)) {
        odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
        odbc_release(dbc, &stmt);
        return RC_ODBC_CALL;
    }
    SQLCHAR schem[ODBC_NAME_BUF] = {0}, table[ODBC_NAME_BUF] = {0};
    SQLLEN ind_s = 0, ind_t = 0;
    if (schema) odbc_api.SQLBindCol(stmt, COL_TABLE_SCHEM, SQL_C_CHAR, schem, ODBC_NAME_BUF, &ind_s);
    odbc_api.SQLBindCol(stmt, COL_TABLE_NAME, SQL_C_CHAR, table, ODBC_NAME_BUF, &ind_t);
    const uint8_t cls = out_class;
    out_newline();
    out_class = OUT_TEXT;
    out_text("DataSource: ");
    result_text(connstr_mode ? "ConnectionString" : cs.dsn);
    out_newline();
    out_text("Path      : ");
    result_text(dbname);
    out_newline();
    hline();
    for (;;) {
        schem[0] = table[0] = 0;
        const SQLRETURN r = odbc_api.SQLFetch(stmt);
        if (!odbc_ok(r)) break;
        if (ind_s == SQL_NULL_DATA) schem[0] = 0;
        const std::string tn = link_safe(reinterpret_cast<char *>(table));
        const std::string sn = link_safe(reinterpret_cast<char *>(schem));
        if (connstr_mode) {
            out_text(tn.c_str());
        } else if (schema) {
            const std::string full = sn + "." + tn;
            out_tagl(("{kelvo odbc desc \"" + full + "\":" + full + "}").c_str());
        } else {
            out_tagl(("{kelvo odbc desc \"" + tn + "\":" + tn + "}").c_str());
        }
        out_newline();
    }
    hline();
    out_class = cls;
    odbc_release(dbc, &stmt);
    return 0;
}

int odbc_describe(SQLHANDLE /*env*/, SQLHANDLE dbc) {
    auto &cs = odbc_connect_state;
    const char *tok = tok_get(&cmd_tok, tok_delims);
    if (!*tok || std::strcmp(tok, ",") == 0) return odbc_error_text("must specify a TableName", 198);
    const std::string display = odbc_token_text(tok);
    std::string table = display, schema;
    const size_t dot = display.find('.');
    if (dot != std::string::npos) {
        table = display.substr(dot + 1);
        size_t at = 0;
        while (at < display.size()) {
            size_t e = display.find('.', at);
            if (e == std::string::npos) e = display.size();
            if (e > at) {
                schema = display.substr(at, e - at);
                break;
            }
            at = e + 1;
        }
    }
    ParseRecord *rec = &cmd_parse;
    if (int rc = parse_rest(rec)) return rc;
    Tokenizer *t = &cmd_tok;
    const bool emptystr = opt_switch(t, rec, "useemptystr", 7, 0) == 1;
    if (int rc = odbc_parse_source_options(t, rec, false)) return rc;
    if (int rc = opt_check_leftover(t, rec)) return rc;
    const bool connstr_given = !cs.connection_string.empty();
    odbc_exchange_credentials();
    SQLHANDLE stmt = nullptr;
    if (int rc = odbc_connect_stmt(dbc, &stmt)) return rc;
    SQLCHAR empty[] = "";
    SQLCHAR *e = emptystr || odbc_driver_is_monetdb(dbc) ? empty : nullptr;
    odbc_last_rc = odbc_api.SQLColumns(
        stmt, e, 0, schema.empty() ? e : reinterpret_cast<SQLCHAR *>(schema.data()), schema.empty() ? 0 : SQL_NTS,
        reinterpret_cast<SQLCHAR *>(table.data()), SQL_NTS, e, 0);
    SQLCHAR col[ODBC_NAME_BUF] = {0}, type[ODBC_NAME_BUF] = {0};
    SQLLEN ind_c = 0, ind_t = 0;
    if (odbc_ok(odbc_last_rc)) {
        odbc_api.SQLBindCol(stmt, COL_COLUMN_NAME, SQL_C_CHAR, col, ODBC_NAME_BUF, &ind_c);
        odbc_last_rc = odbc_api.SQLBindCol(stmt, COL_TYPE_NAME, SQL_C_CHAR, type, ODBC_NAME_BUF, &ind_t);
    }
    if (!odbc_ok(odbc_last_rc)) {
        odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
        odbc_release(dbc, &stmt);
        return RC_ODBC_CALL;
    }
    const uint8_t cls = out_class;
    out_newline();
    out_class = OUT_TEXT;
    const std::string d = link_safe(display);
    if (!connstr_given) {
        const std::string ds = link_safe(cs.dsn);
        out_text("DataSource: ");
        result_text(cs.dsn);
        out_tagl((" ({kelvo odbc query \"" + ds + "\":query})").c_str());
        out_newline();
        out_text("Table:      ");
        result_text(display);
        out_tagl((" ({kelvo odbc load, table(\"" + d + "\"):load})").c_str());
        out_newline();
    } else {
        out_text("DataSource: ConnectionString");
        out_newline();
        out_text(("Table:      " + display).c_str());
        out_newline();
    }
    hline();
    out_text("Variable Name");
    out_spaces(DESCRIBE_TYPE_COLUMN - 13);
    out_text("Variable Type");
    out_newline();
    hline();
    for (;;) {
        col[0] = type[0] = 0;
        if (!odbc_ok(odbc_api.SQLFetch(stmt))) break;
        std::string name = reinterpret_cast<char *>(col);
        if (name.size() > DESCRIBE_NAME_SHOWN) name = name.substr(0, DESCRIBE_NAME_SHOWN) + "..";
        result_text(name);
        const int pad = DESCRIBE_TYPE_COLUMN - static_cast<int>(name.size());
        if (pad > 0) out_spaces(pad);
        out_text(reinterpret_cast<char *>(type));
        out_newline();
    }
    hline();
    out_class = cls;
    odbc_release(dbc, &stmt);
    return 0;
}
