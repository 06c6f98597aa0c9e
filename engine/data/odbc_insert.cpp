#include "engine/data/odbc_insert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/dsa_strval.h"
#include "engine/data/storage_type.h"
#include "engine/expr/str_value.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int RC_ODBC_CALL = 682;
constexpr int AS_TEXT_MAX = 51799;
constexpr int AS_WORDS_MAX = 500;
constexpr int VERSION_PREPARED = 1100;
constexpr SQLUSMALLINT SQL_SERVER_NAME = 13;
constexpr SQLUSMALLINT SQL_DRIVER_NAME = 6;
constexpr SQLINTEGER SQL_ATTR_AUTOCOMMIT = 102;
constexpr uintptr_t SQL_AUTOCOMMIT_OFF = 0;
constexpr uintptr_t SQL_AUTOCOMMIT_ON = 1;
constexpr SQLSMALLINT SQL_COMMIT = 0;
constexpr SQLSMALLINT SQL_ROLLBACK = 1;
constexpr SQLSMALLINT SQL_PARAM_INPUT = 1;
constexpr SQLSMALLINT SQL_C_SHORT_T = SQL_C_SSHORT;
constexpr int GSO_BINARY = 129;
constexpr size_t BLOCK_ROWS = 1000;
constexpr SQLINTEGER SQL_ATTR_PARAM_BIND_TYPE = 18;
constexpr SQLINTEGER SQL_ATTR_PARAMSET_SIZE = 22;
constexpr uintptr_t SQL_PARAM_BIND_BY_COLUMN = 0;

struct InsertRequest {
    bool create = false, overwrite = false, quoted = false, sqlshow = false, block = false;
    std::vector<std::string> as_names;
};

struct Param {
    int var = 0;
    StorageType type = 0;
    bool binary = false;  // strL holding a binary value somewhere in the range
    SQLLEN indicator = 0;
    int32_t int_value = 0;
    int16_t short_value = 0;
    double double_value = 0;
    std::vector<char> bytes;
};

void show_sql(const InsertRequest &req, const std::string &sql) {
    if (!req.sqlshow) return;
    const uint8_t cls = out_class;
    out_class = OUT_TEXT;
    out_text(sql.c_str());
    out_newline();
    out_class = cls;
}

int exec_sql(SQLHANDLE stmt, const std::string &sql) {
    odbc_api.SQLCloseCursor(stmt);
    std::string text = sql;
    odbc_last_rc = odbc_api.SQLExecDirect(stmt, reinterpret_cast<SQLCHAR *>(text.data()), SQL_NTS);
    return odbc_ok_or_nodata(odbc_last_rc) ? 0 : RC_ODBC_CALL;
}

bool contains(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

std::string lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool strl_has_binary(int v, int first, int last) {
    for (int i = first; i <= last; ++i) {
        int err = 0;
        StrValue *sv = dsa_get_strval(dsa_current, v, i, &err);
        const bool bin = strval_kind(sv) == GSO_BINARY;
        strtemp_free(sv);
        if (bin) return true;
    }
    return false;
}

std::string column_name(const InsertRequest &req, size_t k, int v) {
    return odbc_quote_identifier(k < req.as_names.size() ? req.as_names[k] : dsa_var_name(dsa_current, v));
}

std::string create_table_sql(SQLHANDLE dbc, const InsertRequest &req, const std::string &table,
                             const std::vector<Param> &params) {
    const std::string server = odbc_get_info_text(dbc, SQL_SERVER_NAME);
    const std::string driver = odbc_get_info_text(dbc, SQL_DRIVER_NAME);
    const std::string ldriver = lower(driver);
    const bool mssql = contains(ldriver, "sqlsrv") || contains(ldriver, "sqlncli");
    std::string double_type = server == "EXCEL" || server == "DBASE" ? " REAL" : " FLOAT(53)";
    if (server == "ACCESS") double_type = " DOUBLE";
    std::string long_text = mssql ? " VARCHAR(MAX)" : (contains(driver, "SQORA") || contains(driver, "DB2")) ? " CLOB" : " TEXT";
    if (server == "ACCESS") long_text = " LONGTEXT";
    std::string binary_type = mssql ? " VARBINARY(MAX)" : " BLOB";
    if (server == "ACCESS") binary_type = " LONGBINARY";
    std::string sql = "CREATE TABLE " + odbc_quote_identifier(table) + " (";
    for (size_t k = 0; k < params.size(); ++k) {
        const Param &p = params[k];
        if (k) sql += ", ";
        sql += column_name(req, k, p.var);
        switch (p.type) {
        case ST_DOUBLE: sql += double_type; break;
        case ST_FLOAT: sql += " FLOAT"; break;
        case ST_LONG: case ST_INT: sql += " INTEGER"; break;
        case ST_BYTE: sql += " SMALLINT"; break;
        default:
            if (vartype_is_strl(p.type)) sql += p.binary ? binary_type : long_text;
            else if (long_text == " LONGTEXT") sql += long_text;
            else sql += " VARCHAR(" + std::to_string(vartype_width(p.type)) + ")";
        }
    }
    return sql + ")";
}

std::string insert_head(const InsertRequest &req, const std::string &table, const std::vector<Param> &params) {
    std::string sql = "INSERT INTO " + odbc_quote_identifier(table) + " (";
    for (size_t k = 0; k < params.size(); ++k) {
        if (k) sql += ", ";
        sql += column_name(req, k, params[k].var);
    }
    return sql + ")";
}

// The text of a string cell, whole for strL; *binary for a binary strL.
int cell_bytes(int v, int i, std::string *out, bool *binary) {
    int err = 0;
    StrValue *sv = dsa_get_strval(dsa_current, v, i, &err);
    if (err) {
        strtemp_free(sv);
        return error(909);
    }
    *binary = strval_kind(sv) == GSO_BINARY;
    bool has_nul = false;
    const int32_t n = *binary ? strval_len(sv) : strval_content_len(sv, &has_nul);
    out->assign(reinterpret_cast<const char *>(strval_data(sv)), static_cast<size_t>(std::max(n, 0)));
    strtemp_free(sv);
    return 0;
}

int bind_params(SQLHANDLE stmt, std::vector<Param> *params, const std::vector<int> &rows) {
    for (size_t k = 0; k < params->size(); ++k) {
        Param &p = (*params)[k];
        SQLSMALLINT ctype = SQL_C_DOUBLE, sqltype = SQL_DOUBLE_T;
        SQLULEN size = 0;
        void *buf = &p.double_value;
        SQLLEN buflen = sizeof p.double_value;
        if (p.type == ST_LONG) {
            ctype = SQL_C_SLONG, sqltype = SQL_INTEGER_T, buf = &p.int_value, buflen = sizeof p.int_value;
        } else if (p.type == ST_INT || p.type == ST_BYTE) {
            ctype = SQL_C_SHORT_T, sqltype = SQL_SMALLINT_T, buf = &p.short_value, buflen = sizeof p.short_value;
        } else if (vartype_is_string(p.type)) {
            size_t longest = vartype_is_str(p.type) ? static_cast<size_t>(vartype_width(p.type)) : 0;
            if (vartype_is_strl(p.type))
                for (int i : rows) {
                    std::string s;
                    bool bin = false;
                    if (int rc = cell_bytes(p.var, i, &s, &bin)) return rc;
                    longest = std::max(longest, s.size());
                }
            size = std::max<size_t>(longest, 1);
            ctype = p.binary ? SQL_C_BINARY : SQL_C_CHAR;
            sqltype = p.binary ? SQL_LONGVARBINARY_T : vartype_is_strl(p.type) ? SQL_LONGVARCHAR_T : SQL_CHAR_T;
            p.bytes.assign(size + 1, 0);
            buf = p.bytes.data();
            buflen = static_cast<SQLLEN>(p.bytes.size());
        }
        odbc_last_rc = odbc_api.SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT, ctype,
                                                 sqltype, size, 0, buf, buflen, &p.indicator);
        if (!odbc_ok(odbc_last_rc)) return RC_ODBC_CALL;
    }
    return 0;
}

int fill_params(std::vector<Param> *params, int i) {
    for (Param &p : *params) {
        if (vartype_is_str(p.type)) {
            dsa_get_str_n(dsa_current, p.var, i, p.bytes.data(), static_cast<int>(p.bytes.size()) - 1);
            p.indicator = SQL_NTS;
            continue;
        }
        if (vartype_is_strl(p.type)) {
            std::string s;
            bool bin = false;
            if (int rc = cell_bytes(p.var, i, &s, &bin)) return rc;
            s.resize(std::min(s.size(), p.bytes.size() - 1));
            std::memcpy(p.bytes.data(), s.data(), s.size());
            p.bytes[s.size()] = 0;
            p.indicator = bin || p.binary ? static_cast<SQLLEN>(s.size()) : SQL_NTS;
            continue;
        }
        const double x = dsa_get_num(dsa_current, p.var, i);
        if (num_is_missing(x)) {
            p.indicator = SQL_NULL_DATA;
            continue;
        }
        p.indicator = 0;
        p.double_value = x;
        p.int_value = static_cast<int32_t>(std::trunc(x));
        p.short_value = static_cast<int16_t>(std::trunc(x));
    }
    return 0;
}

int insert_blocks(SQLHANDLE stmt, const std::vector<Param> &params, const std::vector<int> &rows);

int insert_prepared(SQLHANDLE dbc, SQLHANDLE stmt, const InsertRequest &req, const std::string &table,
                    std::vector<Param> *params, const std::vector<int> &rows) {
    bool block = req.block;
    for (const Param &p : *params)
        if (block && vartype_is_strl(p.type)) {
            const uint8_t cls = out_class;
            out_class = OUT_TEXT;
            out_tagl("{text}{cmd:block} option ignored.  ");
            out_tagl("{cmd:block} cannot be used with strL data types.\n");
            out_newline();
            out_class = cls;
            block = false;
        }
    odbc_last_rc = odbc_api.SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    if (!odbc_ok(odbc_last_rc)) return RC_ODBC_CALL;
    std::string sql = insert_head(req, table, *params) + " VALUES (";
    for (size_t k = 0; k < params->size(); ++k) sql += k ? ", ?" : "?";
    sql += ")";
    show_sql(req, sql);
    odbc_last_rc = odbc_api.SQLPrepare(stmt, reinterpret_cast<SQLCHAR *>(sql.data()), SQL_NTS);
    int rc = odbc_ok(odbc_last_rc) ? 0 : RC_ODBC_CALL;
    if (!rc && block) rc = insert_blocks(stmt, *params, rows);
    if (!rc && !block) rc = bind_params(stmt, params, rows);
    int poll = 0;
    for (size_t r = 0; !rc && !block && r < rows.size(); ++r) {
        if (break_poll(&poll), out_break) rc = 1;
        else rc = fill_params(params, rows[r]);
        if (rc) break;
        odbc_last_rc = odbc_api.SQLExecute(stmt);
        if (!odbc_ok_or_nodata(odbc_last_rc)) rc = RC_ODBC_CALL;
    }
    // Rows sent before a failure are rolled back, not left to the driver's
    // choice at disconnect.
    const SQLRETURN end = odbc_api.SQLEndTran(SQL_HANDLE_DBC, dbc, rc ? SQL_ROLLBACK : SQL_COMMIT);
    if (!rc) {
        odbc_last_rc = end;
        if (!odbc_ok(end)) rc = RC_ODBC_CALL;
    }
    odbc_api.SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    return rc;
}

// Column-wise parameter arrays: one execution sends up to BLOCK_ROWS rows.
struct BlockBuffer {
    std::vector<SQLLEN> indicators;
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<char> texts;
    size_t width = 0;  // bytes of one text element
};

int insert_blocks(SQLHANDLE stmt, const std::vector<Param> &params, const std::vector<int> &rows) {
    std::vector<BlockBuffer> bufs(params.size());
    for (size_t k = 0; k < params.size(); ++k) {
        const Param &p = params[k];
        BlockBuffer &b = bufs[k];
        b.indicators.assign(BLOCK_ROWS, 0);
        SQLSMALLINT ctype = SQL_C_DOUBLE, sqltype = SQL_DOUBLE_T;
        SQLULEN size = 0;
        void *buf = nullptr;
        SQLLEN len = 0;
        if (vartype_is_str(p.type)) {
            b.width = static_cast<size_t>(vartype_width(p.type)) + 1;
            b.texts.assign(b.width * BLOCK_ROWS, 0);
            ctype = SQL_C_CHAR, sqltype = SQL_CHAR_T, size = b.width - 1, buf = b.texts.data();
            len = static_cast<SQLLEN>(b.width);
        } else if (p.type == ST_DOUBLE || p.type == ST_FLOAT) {
            b.doubles.assign(BLOCK_ROWS, 0);
            buf = b.doubles.data();
            len = sizeof(double);
        } else {
            b.ints.assign(BLOCK_ROWS, 0);
            ctype = SQL_C_SLONG, sqltype = p.type == ST_LONG ? SQL_INTEGER_T : SQL_SMALLINT_T;
            buf = b.ints.data();
            len = sizeof(int32_t);
        }
        odbc_last_rc = odbc_api.SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT, ctype,
                                                 sqltype, size, 0, buf, len, b.indicators.data());
        if (!odbc_ok(odbc_last_rc)) return RC_ODBC_CALL;
    }
    odbc_last_rc = odbc_api.SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE,
                                           reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    if (!odbc_ok(odbc_last_rc)) return RC_ODBC_CALL;
    uintptr_t set_size = 0;
    int poll = 0;
    for (size_t at = 0; at < rows.size();) {
        const size_t n = std::min<size_t>(BLOCK_ROWS, rows.size() - at);
        if (n != set_size) {
            odbc_last_rc = odbc_api.SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(n), 0);
            if (!odbc_ok(odbc_last_rc)) return RC_ODBC_CALL;
            set_size = n;
        }
        for (size_t e = 0; e < n; ++e) {
            const int i = rows[at + e];
            for (size_t k = 0; k < params.size(); ++k) {
                const Param &p = params[k];
                BlockBuffer &b = bufs[k];
                if (b.width) {
                    char *dst = &b.texts[e * b.width];
                    dsa_get_str_n(dsa_current, p.var, i, dst, static_cast<int>(b.width) - 1);
                    b.indicators[e] = SQL_NTS;
                    continue;
                }
                const double x = dsa_get_num(dsa_current, p.var, i);
                if (num_is_missing(x)) {
                    b.indicators[e] = SQL_NULL_DATA;
                    continue;
                }
                b.indicators[e] = 0;
                if (!b.doubles.empty()) b.doubles[e] = x;
                else b.ints[e] = static_cast<int32_t>(std::trunc(x));
            }
        }
        if (break_poll(&poll), out_break) return 1;
        odbc_last_rc = odbc_api.SQLExecute(stmt);
        if (!odbc_ok_or_nodata(odbc_last_rc)) return RC_ODBC_CALL;
        at += n;
    }
    return 0;
}

std::string sql_string(const std::string &s) {
    std::string out = "'";
    for (char c : s) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

int insert_literal(SQLHANDLE stmt, const InsertRequest &req, const std::string &table,
                   const std::vector<Param> &params, const std::vector<int> &rows) {
    const std::string head = insert_head(req, table, params) + " VALUES (";
    for (int i : rows) {
        std::string sql = head;
        for (size_t k = 0; k < params.size(); ++k) {
            const Param &p = params[k];
            if (k) sql += ", ";
            if (vartype_is_string(p.type)) {
                std::string s;
                bool bin = false;
                if (int rc = cell_bytes(p.var, i, &s, &bin)) return rc;
                sql += bin ? "''" : sql_string(s);
                continue;
            }
            const double x = dsa_get_num(dsa_current, p.var, i);
            char num[400];
            if (num_is_missing(x)) std::snprintf(num, sizeof num, "NULL");
            else if (p.type == ST_DOUBLE || p.type == ST_FLOAT)
                std::snprintf(num, sizeof num, req.quoted ? "'%20.20f'" : "%20.20f", x);
            else std::snprintf(num, sizeof num, req.quoted ? "'%li'" : "%li", static_cast<long>(std::trunc(x)));
            sql += num;
        }
        sql += ")";
        show_sql(req, sql);
        if (int rc = exec_sql(stmt, sql)) return rc;
    }
    return 0;
}

int parse_insert(InsertRequest *req, std::string *table, std::vector<Param> *params, std::vector<int> *rows) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    Tokenizer *t = &cmd_tok;
    req->create = opt_switch(t, rec, "create", 2, 0) == 1;
    req->overwrite = opt_switch(t, rec, "overwrite", 4, 0) == 1;
    const bool insert = opt_switch(t, rec, "insert", 3, 0) == 1;
    req->quoted = opt_switch(t, rec, "quoted", 1, 0) == 1;
    req->sqlshow = opt_switch(t, rec, "sqlshow", 3, 0) == 1;
    req->block = opt_switch(t, rec, "block", 5, 0) == 1;
    std::vector<char> as(AS_TEXT_MAX + 1);
    opt_text(t, rec, "as", 2, as.data(), AS_TEXT_MAX + 1);
    if (req->create + req->overwrite + insert > 1)
        return err_line("create, overwrite, and insert are mutually exclusive options", 198);
    {
        Tokenizer w;
        tok_init(&w, as.data());
        for (const char *tok; *(tok = tok_get(&w, tok_delims)) && req->as_names.size() < AS_WORDS_MAX;)
            if (tok[1] != 0 || !std::strchr(tok_delims, tok[0])) req->as_names.emplace_back(odbc_token_text(tok));
    }
    char name[ODBC_TABLE_NAME_MAX + 1];
    opt_words(t, rec, "table", 1, name, sizeof name, 1);
    *table = name;
    if (table->empty()) return err_line("table() is required.", 198);
    if (int rc = odbc_parse_source_options(t, rec, false)) return rc;
    if (int rc = opt_check_leftover(t, rec)) return rc;
    odbc_exchange_credentials();
    const int first = rec->has_in ? rec->in_first : 1;
    const int last = std::min(rec->has_in ? rec->in_last : cur_N, cur_N);
    if (rec->has_varlist) {
        for (int k = 0; k < rec->nvars; ++k) {
            params->emplace_back();
            params->back().var = rec->vl_vr[k];
        }
    } else {
        for (int v = 1; v <= cur_K; ++v) {
            params->emplace_back();
            params->back().var = v;
        }
    }
    for (Param &p : *params) {
        p.type = dsa_current->typ[p.var - 1];
        if (vartype_is_strl(p.type)) p.binary = strl_has_binary(p.var, first, last);
    }
    for (int i = first; i <= last; ++i)
        if (!rec->has_if || std_ifpgm_true(i)) rows->push_back(i);
    return 0;
}

}  // namespace

int odbc_insert(SQLHANDLE /*env*/, SQLHANDLE dbc) {
    if (cur_N == 0) return error(2000);
    if (cur_K == 0) return error(111);
    InsertRequest req;
    std::string table;
    std::vector<Param> params;
    std::vector<int> rows;
    if (int rc = parse_insert(&req, &table, &params, &rows)) return rc;
    SQLHANDLE stmt = nullptr;
    if (int rc = odbc_connect_stmt(dbc, &stmt)) return rc;
    const std::string server = odbc_get_info_text(dbc, SQL_SERVER_NAME);
    const bool prepared = version_in_force >= VERSION_PREPARED && server != "EXCEL" && server != "DBASE";
    int rc = 0;
    if (req.create || req.overwrite) {
        const uint8_t cls = out_class;
        out_class = OUT_TEXT;
        out_newline();
        out_class = cls;
        const std::string sql = req.create ? create_table_sql(dbc, req, table, params)
                                           : "DELETE FROM " + odbc_quote_identifier(table);
        show_sql(req, sql);
        rc = exec_sql(stmt, sql);
    }
    if (!rc) rc = prepared ? insert_prepared(dbc, stmt, req, table, &params, rows)
                           : insert_literal(stmt, req, table, params, rows);
    if (rc) odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
    odbc_release(dbc, &stmt);
    return rc;
}
