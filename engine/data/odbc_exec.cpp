#include "engine/data/odbc_exec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/file_services.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/int_text.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/paths.h"
#include "engine/system/settings.h"

namespace {

constexpr int RC_ODBC_CALL = 682;
constexpr int RC_ODBC_COLUMN = 683;
constexpr SQLULEN SHOW_SIZE_MAX = 2045;
constexpr SQLSMALLINT COL_NAME_BUF = 128;
constexpr int ROW_NUMBER_WIDTH = 5;
constexpr int VALUE_AREA_MIN = 2;

struct ShownColumn {
    std::string name;
    SQLSMALLINT c_type = SQL_C_CHAR;
    std::vector<char> buf;
    SQLLEN indicator = 0;
};

// The parenthesized argument after the subcommand word: ("text") or (word).
bool paren_text(std::string *out) {
    Tokenizer saved;
    tok_save(&cmd_tok, &saved);
    out->clear();
    const char *tok = tok_get(&cmd_tok, tok_delims);
    if (std::strcmp(tok, "(") != 0) {
        tok_restore(&cmd_tok, &saved);
        return false;
    }
    tok_skip_blanks(&cmd_tok);
    const char *at = cmd_tok.c_ptr;
    if (*at == '"' || (at[0] == '`' && at[1] == '"')) {
        char *start = nullptr, *end = nullptr, *after = nullptr;
        if (tok_quoted_extent(&cmd_tok, at, &start, &end, &after) != 0) return false;
        out->assign(start, end);
        cmd_tok.c_ptr = after;
        cmd_tok.ugetflg = 0;
    } else {
        *out = tok_get(&cmd_tok, tok_delims);
    }
    tok_get(&cmd_tok, tok_delims);  // the closing parenthesis
    return !out->empty();
}

int parse_connection(bool sqlfile, bool *loud) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    Tokenizer *t = &cmd_tok;
    if (int rc = odbc_parse_source_options(t, rec, true)) return rc;
    if (sqlfile) *loud = opt_switch(t, rec, "loud", 4, 0) == 1;
    if (int rc = opt_check_leftover(t, rec)) return rc;
    odbc_exchange_credentials();
    return 0;
}

int describe_columns(SQLHANDLE stmt, SQLSMALLINT n, std::vector<ShownColumn> *cols, int *width) {
    cols->clear();
    cols->resize(static_cast<size_t>(n));
    *width = 0;
    for (SQLSMALLINT c = 1; c <= n; ++c) {
        ShownColumn &col = (*cols)[static_cast<size_t>(c - 1)];
        SQLCHAR name[COL_NAME_BUF] = {0};
        SQLSMALLINT namelen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        odbc_last_rc = odbc_api.SQLDescribeCol(stmt, static_cast<SQLUSMALLINT>(c), name, COL_NAME_BUF,
                                               &namelen, &type, &size, &digits, &nullable);
        if (odbc_last_rc != SQL_SUCCESS) {
            odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
            return RC_ODBC_COLUMN;
        }
        // Drivers may report 0 or a huge size for unbounded text.
        if (size == 0 || size > SHOW_SIZE_MAX) size = SHOW_SIZE_MAX;
        const bool binary = type == SQL_BINARY_T || type == SQL_VARBINARY_T || type == SQL_LONGVARBINARY_T;
        col.c_type = binary ? SQL_C_BINARY : SQL_C_CHAR;
        col.buf.assign(binary ? size : size + 1, 0);
        col.name = reinterpret_cast<char *>(name);
        odbc_last_rc = odbc_api.SQLBindCol(stmt, static_cast<SQLUSMALLINT>(c), col.c_type, col.buf.data(),
                                           static_cast<SQLLEN>(col.buf.size()), &col.indicator);
        if (odbc_last_rc != SQL_SUCCESS) {
            odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
            return RC_ODBC_COLUMN;
        }
        const int w = static_cast<int>(col.name.size());
        if (w > *width) *width = w + 1;
    }
    return 0;
}

std::string cell_text(const ShownColumn &col) {
    if (col.indicator == SQL_NULL_DATA) return "NULL";
    if (col.indicator <= 0 && col.indicator != SQL_NO_TOTAL) return "";
    // A value longer than the buffer (or of unknown length) is shown as far
    // as the buffer holds it.
    size_t n = col.indicator == SQL_NO_TOTAL ? col.buf.size() : static_cast<size_t>(col.indicator);
    if (col.c_type == SQL_C_CHAR) {
        n = std::min(n, col.buf.size() - 1);
        n = std::min(n, std::strlen(col.buf.data()));
    } else {
        n = std::min(n, col.buf.size());
    }
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        if (col.buf[i] == 0) out += "\\0";
        else out += col.buf[i];
    }
    return out;
}

void show_cell(const ShownColumn &col, int w, int l) {
    out_class = OUT_TEXT;
    out_spaces(l);
    out_tagl("{c |}");
    out_class = OUT_RESULT;
    out_text(col.name.c_str());
    const int pad = w - static_cast<int>(col.name.size());
    if (pad > 0) out_spaces(pad);
    out_class = OUT_TEXT;
    out_tagl("{c |} ");
    int v = linesize - w - 4 - 2 * l;
    if (v < 1) v = VALUE_AREA_MIN;
    const std::string text = cell_text(col);
    size_t at = 0;
    while (text.size() - at > static_cast<size_t>(v)) {
        out_class = OUT_RESULT;
        out_text(text.substr(at, static_cast<size_t>(v)).c_str());
        at += static_cast<size_t>(v);
        out_class = OUT_TEXT;
        out_tagl(" {c |}");
        out_newline();
        out_spaces(l);
        out_tagl("{c |}");
        out_spaces(w);
        out_tagl("{c |} ");
    }
    out_class = OUT_RESULT;
    out_text(text.substr(at).c_str());
    out_spaces(v - static_cast<int>(text.size() - at));
    out_class = OUT_TEXT;
    out_tagl(" {c |}");
}

void show_row(const std::vector<ShownColumn> &cols, int *counter, int w) {
    ++*counter;
    char num[INT_TEXT_WIDTH_MAX + 1];
    const std::string p = std::string(int_text_right(num, ROW_NUMBER_WIDTH, *counter)) + ". ";
    const int l = static_cast<int>(p.size());
    const int rule = linesize - w - 2 * l - 2;
    out_class = OUT_TEXT;
    out_text(p.c_str());
    std::string top = "{c TLC}";
    for (int i = 0; i < w; ++i) top += "{c -}";
    top += "{c TT}{hline " + std::to_string(rule) + "}{c TRC}";
    out_tagl(top.c_str());
    out_newline();
    for (const auto &c : cols) {
        show_cell(c, w, l);
        out_newline();
    }
    out_class = OUT_TEXT;
    out_spaces(l);
    std::string bottom = "{c BLC}";
    for (int i = 0; i < w; ++i) bottom += "{c -}";
    bottom += "{c BT}{hline " + std::to_string(rule) + "}{c BRC}";
    out_tagl(bottom.c_str());
    out_newline();
}

int show_rows(SQLHANDLE stmt, const std::vector<ShownColumn> &cols, int w, int *counter) {
    const uint8_t cls = out_class;
    for (;;) {
        const SQLRETURN r = odbc_api.SQLFetch(stmt);
        if (odbc_ok(r)) show_row(cols, counter, w);
        out_newline();
        if (!odbc_ok(r)) break;
    }
    out_class = cls;
    return 0;
}

int run_statement(SQLHANDLE stmt, const std::string &sql) {
    odbc_api.SQLCloseCursor(stmt);
    std::string text = sql;
    odbc_last_rc = odbc_api.SQLExecDirect(stmt, reinterpret_cast<SQLCHAR *>(text.data()), SQL_NTS);
    return odbc_ok_or_nodata(odbc_last_rc) ? 0 : RC_ODBC_CALL;
}

void show_debug(const std::string &sql, bool line_end) {
    if (!debug) return;
    const uint8_t cls = out_class;
    out_class = OUT_TEXT;
    out_text(sql.c_str());
    if (line_end) out_newline();
    out_class = cls;
}

}  // namespace

bool odbc_next_sql_statement(const std::string &text, size_t *pos, std::string *out) {
    // Only the kind of quote that opened a string closes it: an apostrophe
    // inside a double-quoted text must not end the string.
    char open = 0;
    for (size_t i = *pos; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == '"' || c == '\'') && !(i > 0 && text[i - 1] == '\\')) {
            if (!open) open = c;
            else if (open == c) open = 0;
        }
        if (c == ';' && !open) {
            out->assign(text, *pos, i + 1 - *pos);
            *pos = i + 1;
            return true;
        }
    }
    *pos = text.size();
    return false;
}

int odbc_exec(SQLHANDLE /*env*/, SQLHANDLE dbc) {
    std::string sql;
    if (!paren_text(&sql)) return err_line("Sql command is required.", 198);
    if (int rc = parse_connection(false, nullptr)) return rc;
    rresult_reset();
    SQLHANDLE stmt = nullptr;
    if (int rc = odbc_connect_stmt(dbc, &stmt)) return rc;
    show_debug(sql, false);
    if (int rc = run_statement(stmt, sql)) {
        odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
        odbc_release(dbc, &stmt);
        return rc;
    }
    out_newline();
    SQLSMALLINT n = 0;
    odbc_api.SQLNumResultCols(stmt, &n);
    if (n < 1) {
        rresult_set_scalar("r", 0, 0);
        rresult_set_scalar("c", 0, 0);
        odbc_release(dbc, &stmt);
        return 0;
    }
    rresult_set_scalar("c", n, 0);
    std::vector<ShownColumn> cols;
    int w = 0, counter = 0;
    if (int rc = describe_columns(stmt, n, &cols, &w)) {
        odbc_release(dbc, &stmt);
        return rc;
    }
    show_rows(stmt, cols, w, &counter);
    odbc_unbind(stmt);
    rresult_set_scalar("r", counter, 0);
    odbc_release(dbc, &stmt);
    return 0;
}

int odbc_sqlfile(SQLHANDLE /*env*/, SQLHANDLE dbc) {
    std::string path;
    if (!paren_text(&path)) return err_line("Path to SQL file is required.", 198);
    bool loud = false;
    if (int rc = parse_connection(true, &loud)) return rc;
    rresult_reset();
    SQLHANDLE stmt = nullptr;
    if (int rc = odbc_connect_stmt(dbc, &stmt)) return rc;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        odbc_release(dbc, &stmt);
        return file_error_report(603, path.c_str());
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    size_t pos = 0;
    std::string sql;
    while (odbc_next_sql_statement(text, &pos, &sql)) {
        show_debug(sql, true);
        if (int rc = run_statement(stmt, sql)) {
            if (!debug) err_line(sql.c_str());
            odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
            odbc_release(dbc, &stmt);
            return rc;
        }
        if (!loud) continue;
        SQLSMALLINT n = 0;
        if (!odbc_ok_or_nodata(odbc_api.SQLNumResultCols(stmt, &n))) break;
        if (n <= 0) continue;
        std::vector<ShownColumn> cols;
        int w = 0, counter = 0;
        if (int rc = describe_columns(stmt, n, &cols, &w)) {
            odbc_release(dbc, &stmt);
            return rc;
        }
        show_rows(stmt, cols, w, &counter);
        odbc_unbind(stmt);
    }
    odbc_release(dbc, &stmt);
    return 0;
}
