#include "engine/data/odbc_load.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/compress_cmd.h"
#include "engine/data/drop_keep.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/type_fit.h"
#include "engine/data/vars_brought_in.h"
#include "engine/expr/date_calendar.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int RC_ODBC_CALL = 682;
constexpr int RC_ODBC_COLUMN = 683;
constexpr int RC_ODBC_FETCH = 693;
constexpr int EXEC_TEXT_MAX = 51799;
constexpr int DATESTRING_MAX = 2045;
constexpr SQLLEN TEXT_PAD = 5;
constexpr SQLLEN LONG_PIECE = 5000;
constexpr SQLSMALLINT DESCRIBE_NAME_BUF = 129;
constexpr SQLUSMALLINT SQL_DESC_LABEL = 18;
constexpr SQLUSMALLINT SQL_DESC_CONCISE_TYPE = 2;
constexpr SQLSMALLINT LABEL_BUF = 255;
constexpr int VERSION_CLOCK_TIMES = 1000;
constexpr int GSO_BINARY = 129;
constexpr int GSO_TEXT = 130;
constexpr double BIGINT_DOUBLE_MAX = 9007199254740966.0;
constexpr double BIGINT_DOUBLE_MIN = -9223372036854775808.0;
constexpr int OBS_GROW_MIN = 1024;

enum Kind { K_INT = 1, K_DOUBLE = 4, K_TEXT = 5, K_UNSUPPORTED = 6, K_TIMESTAMP = 7, K_TIME = 8, K_DATE = 9,
            K_LONG = 10 };

struct Column {
    std::string var_name;
    SQLUSMALLINT column = 0;
    Kind kind = K_UNSUPPORTED;
    SQLSMALLINT c_type = SQL_C_CHAR;
    StorageType type = ST_BYTE;
    const char *format = nullptr;
    SQLLEN indicator = SQL_NULL_DATA;
    int32_t int_value = 0;
    double double_value = 0;
    std::vector<char> text;
    OdbcDateStruct date{};
    OdbcTimeStruct time{};
    OdbcTimestampStruct timestamp{};
};

struct Request {
    std::vector<std::pair<std::string, std::string>> names;  // variable, column
    bool lowercase = false, noquote = false, sqlshow = false, allstring = false, datestring = false;
    bool multistatement = false, bigint_as_double = false, long_data = false;
    bool has_in = false, has_if = false;
    Tokenizer after_names{};  // where if, in and the options start
    int in_first = 1, in_last = PARSE_OBS_MAX;
};

struct Described {
    std::string name;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
};

int describe(SQLHANDLE stmt, SQLUSMALLINT c, Described *d) {
    SQLCHAR name[DESCRIBE_NAME_BUF] = {0};
    SQLSMALLINT namelen = 0, digits = 0, nullable = 0;
    odbc_last_rc = odbc_api.SQLDescribeCol(stmt, c, name, DESCRIBE_NAME_BUF, &namelen, &d->type, &d->size,
                                           &digits, &nullable);
    if (!odbc_ok(odbc_last_rc)) {
        odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
        return RC_ODBC_COLUMN;
    }
    d->name = reinterpret_cast<char *>(name);
    return 0;
}

bool is_long_column(const Described &d) {
    return d.type == SQL_LONGVARCHAR_T || d.type == SQL_WLONGVARCHAR_T || d.type == SQL_LONGVARBINARY_T ||
           ((d.type == SQL_VARCHAR_T || d.type == SQL_WVARCHAR_T) && d.size == 0);
}

// A string width for a column of the given size.
StorageType sized_str(SQLULEN size) {
    return static_cast<StorageType>(std::clamp<SQLULEN>(size, 1, DATESTRING_MAX));
}

void map_type(const Request &req, SQLSMALLINT sql, SQLULEN size, Column *col) {
    col->format = nullptr;
    const bool is_dt = sql == SQL_DATE_T || sql == SQL_TIME_T || sql == SQL_TIMESTAMP_T || sql == SQL_TYPE_DATE_T ||
                       sql == SQL_TYPE_TIME_T || sql == SQL_TYPE_TIMESTAMP_T;
    auto set = [&](StorageType t, SQLSMALLINT c, Kind k, const char *f = nullptr) {
        col->type = t;
        col->c_type = c;
        col->kind = k;
        col->format = f;
    };
    if (req.allstring) return set(1, SQL_C_CHAR, K_TEXT);
    if (req.datestring && is_dt) return set(sized_str(size), SQL_C_CHAR, K_TEXT);
    switch (sql) {
    case SQL_CHAR_T: case SQL_VARCHAR_T: case SQL_WCHAR_T: case SQL_WVARCHAR_T:
        return set(1, SQL_C_CHAR, K_TEXT);
    case SQL_LONGVARCHAR_T: case SQL_WLONGVARCHAR_T:
        return set(ST_STRL, SQL_C_CHAR, K_LONG);
    case SQL_BINARY_T: case SQL_VARBINARY_T: case SQL_LONGVARBINARY_T:
        return set(ST_STRL, SQL_C_BINARY, K_LONG);
    case SQL_BIT_T: case SQL_TINYINT_T:
        return set(ST_BYTE, SQL_C_LONG, K_INT);
    case SQL_SMALLINT_T:
        return set(ST_INT, SQL_C_LONG, K_INT);
    case SQL_INTEGER_T:
        return set(ST_LONG, SQL_C_LONG, K_INT);
    case SQL_BIGINT_T:
        return req.bigint_as_double ? set(ST_DOUBLE, SQL_C_CHAR, K_TEXT) : set(1, SQL_C_CHAR, K_TEXT);
    case SQL_NUMERIC_T: case SQL_DECIMAL_T: case SQL_FLOAT_T: case SQL_REAL_T: case SQL_DOUBLE_T:
        return set(ST_DOUBLE, SQL_C_DOUBLE, K_DOUBLE);
    case SQL_DATE_T: case SQL_TYPE_DATE_T:
        return set(ST_DOUBLE, SQL_C_TYPE_DATE, K_DATE, "%td");
    case SQL_TIME_T: case SQL_TYPE_TIME_T:
        if (version_in_force >= VERSION_CLOCK_TIMES)
            return set(ST_DOUBLE, SQL_C_TYPE_TIME, K_TIME, "%tcHH:MM:SS");
        return set(sized_str(size), SQL_C_CHAR, K_TEXT);
    case SQL_TIMESTAMP_T: case SQL_TYPE_TIMESTAMP_T:
        return set(ST_DOUBLE, SQL_C_TYPE_TIMESTAMP, K_TIMESTAMP,
                   version_in_force >= VERSION_CLOCK_TIMES ? "%tc" : "%td");
    default:
        return set(ST_BYTE, 0, K_UNSUPPORTED);
    }
}

void text_note(const std::string &s) {
    const uint8_t cls = out_class;
    out_class = OUT_TEXT;
    out_text(s.c_str());
    out_newline();
    out_class = cls;
}

// Creates the column's variable and binds its buffer (unless values are
// fetched one by one).
int setup_column(SQLHANDLE stmt, const Request &req, Column *col) {
    SQLLEN bytes = 0;
    if (col->kind == K_UNSUPPORTED) {
        col->indicator = SQL_NULL_DATA;
        text_note("note: " + col->var_name + " is of a type not supported in Kelvo; stored as missing");
    } else if (col->kind == K_TEXT || col->kind == K_LONG) {
        // Drivers report sizes that values exceed (SQLite does not enforce
        // them): the bound buffer takes any str# value, longer values are
        // fetched again in full.
        const SQLULEN s = req.long_data ? LONG_PIECE : ST_STR_MAX;
        bytes = static_cast<SQLLEN>(s) + (col->kind == K_TEXT ? TEXT_PAD : 0) + (col->c_type == SQL_C_BINARY ? 0 : 1);
        col->text.assign(static_cast<size_t>(bytes), 0);
    }
    if (!req.long_data && col->kind != K_UNSUPPORTED) {
        void *target = nullptr;
        switch (col->kind) {
        case K_INT: target = &col->int_value; bytes = sizeof col->int_value; break;
        case K_DOUBLE: target = &col->double_value; bytes = sizeof col->double_value; break;
        case K_DATE: target = &col->date; bytes = sizeof col->date; break;
        case K_TIME: target = &col->time; bytes = sizeof col->time; break;
        case K_TIMESTAMP: target = &col->timestamp; bytes = sizeof col->timestamp; break;
        default: target = col->text.data(); break;
        }
        odbc_last_rc = odbc_api.SQLBindCol(stmt, col->column, col->c_type, target, bytes, &col->indicator);
        if (!odbc_ok(odbc_last_rc)) {
            odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
            return RC_ODBC_COLUMN;
        }
    }
    if (int rc = var_add(col->var_name.c_str(), col->type)) return rc;
    if (col->format) str_copy_bounded(dsa_var_format(dsa_current, cur_K), col->format, DSA_FMT_SIZE);
    if (col->kind == K_UNSUPPORTED) return 0;
    char label[LABEL_BUF + 1] = {0};
    SQLSMALLINT len = 0;
    odbc_last_rc = odbc_api.SQLColAttribute(stmt, col->column, SQL_DESC_LABEL, label, LABEL_BUF, &len, nullptr);
    if (!odbc_ok(odbc_last_rc)) {
        odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
        return RC_ODBC_COLUMN;
    }
    if (label[0] && col->var_name != label) var_label_set(cur_K, label, nullptr);
    return 0;
}

std::string variable_name(const Request &req, std::string name) {
    for (char &c : name) {
        if (req.lowercase && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == ' ') c = '_';
    }
    return name;
}

int map_all_columns(SQLHANDLE stmt, const Request &req, SQLSMALLINT n, std::vector<Column> *cols) {
    for (SQLSMALLINT c = 1; c <= n; ++c) {
        Described d;
        if (int rc = describe(stmt, static_cast<SQLUSMALLINT>(c), &d)) return rc;
        Column col;
        col.column = static_cast<SQLUSMALLINT>(c);
        col.var_name = variable_name(req, d.name);
        if (name_check(col.var_name.c_str(), true) != 0) {
            const std::string made = "var" + std::to_string(c);
            err_line((" - converted " + d.name + " to " + made).c_str());
            col.var_name = made;
        }
        SQLSMALLINT type = d.type;
        if (type == SQL_UNKNOWN_TYPE) {
            SQLLEN concise = 0;
            odbc_last_rc = odbc_api.SQLColAttribute(stmt, col.column, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr,
                                                    &concise);
            if (!odbc_ok(odbc_last_rc)) {
                odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
                return RC_ODBC_COLUMN;
            }
            type = static_cast<SQLSMALLINT>(concise);
        }
        map_type(req, type, d.size, &col);
        if (col.kind == K_UNSUPPORTED) {
            text_note("note: " + col.var_name + " is of a type not supported in Kelvo; skipped");
            continue;
        }
        cols->push_back(std::move(col));
        if (int rc = setup_column(stmt, req, &cols->back())) return rc;
    }
    return 0;
}

int map_named_columns(SQLHANDLE stmt, const Request &req, SQLSMALLINT n, std::vector<Column> *cols) {
    std::vector<Described> all(static_cast<size_t>(n));
    for (SQLSMALLINT c = 1; c <= n; ++c)
        if (int rc = describe(stmt, static_cast<SQLUSMALLINT>(c), &all[static_cast<size_t>(c - 1)])) return rc;
    for (const auto &[var, column] : req.names) {
        size_t k = 0;
        while (k < all.size() && all[k].name != column) ++k;
        if (k == all.size()) return err_line(("variable " + column + " not found").c_str(), RC_ODBC_COLUMN);
        Column col;
        col.column = static_cast<SQLUSMALLINT>(k + 1);
        col.var_name = variable_name(req, var);
        if (int rc = name_check(col.var_name.c_str(), true)) return rc;
        map_type(req, all[k].type, all[k].size, &col);
        cols->push_back(std::move(col));
        if (int rc = setup_column(stmt, req, &cols->back())) return rc;
    }
    return 0;
}

// One value of any length by pieces; SQL_NO_TOTAL is read until the driver
// says the value is done.
int get_long_data(SQLHANDLE stmt, Column *col) {
    const bool binary = col->c_type == SQL_C_BINARY;
    std::vector<char> piece(static_cast<size_t>(LONG_PIECE) + 1);
    std::string value;
    bool first = true;
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN r = odbc_api.SQLGetData(stmt, col->column, col->c_type, piece.data(),
                                                static_cast<SQLLEN>(piece.size()), &ind);
        odbc_last_rc = r;
        if (r == SQL_NO_DATA) {
            if (first) {
                col->indicator = SQL_NULL_DATA;
                return 0;
            }
            break;
        }
        if (!odbc_ok(r)) {
            odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
            return RC_ODBC_COLUMN;
        }
        if (first && ind == SQL_NULL_DATA) {
            col->indicator = SQL_NULL_DATA;
            return 0;
        }
        first = false;
        // The bytes this piece holds: the whole rest when it fits, else the
        // buffer (less the terminator of text).
        const SQLLEN room = static_cast<SQLLEN>(piece.size()) - (binary ? 0 : 1);
        SQLLEN got = (ind == SQL_NO_TOTAL || ind > room) ? room : std::max<SQLLEN>(ind, 0);
        value.append(piece.data(), static_cast<size_t>(got));
        if (r == SQL_SUCCESS) break;
    }
    col->text.assign(value.begin(), value.end());
    col->text.push_back(0);
    col->indicator = static_cast<SQLLEN>(value.size());
    return 0;
}

int get_column_data(SQLHANDLE stmt, Column *col) {
    void *target = nullptr;
    SQLLEN bytes = 0;
    switch (col->kind) {
    case K_UNSUPPORTED: return 0;
    case K_TEXT: case K_LONG: return get_long_data(stmt, col);
    case K_INT: target = &col->int_value; bytes = sizeof col->int_value; break;
    case K_DOUBLE: target = &col->double_value; bytes = sizeof col->double_value; break;
    case K_DATE: target = &col->date; bytes = sizeof col->date; break;
    case K_TIME: target = &col->time; bytes = sizeof col->time; break;
    case K_TIMESTAMP: target = &col->timestamp; bytes = sizeof col->timestamp; break;
    }
    odbc_last_rc = odbc_api.SQLGetData(stmt, col->column, col->c_type, target, bytes, &col->indicator);
    if (odbc_ok(odbc_last_rc)) return 0;
    odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
    return RC_ODBC_COLUMN;
}

// A bound text value cut by its buffer is fetched again whole.
int refetch_if_cut(SQLHANDLE stmt, Column *col) {
    const SQLLEN room = static_cast<SQLLEN>(col->text.size()) - (col->c_type == SQL_C_BINARY ? 0 : 1);
    if (col->indicator != SQL_NO_TOTAL && col->indicator <= room) return 0;
    // A bound column read again starts from its first byte.
    std::string value;
    std::vector<char> piece(static_cast<size_t>(LONG_PIECE) + 1);
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN r = odbc_api.SQLGetData(stmt, col->column, col->c_type, piece.data(),
                                                static_cast<SQLLEN>(piece.size()), &ind);
        // Drivers that cannot read a bound column again leave the cut value.
        if (!odbc_ok(r)) {
            if (value.empty()) return 0;
            break;
        }
        const SQLLEN prm = static_cast<SQLLEN>(piece.size()) - (col->c_type == SQL_C_BINARY ? 0 : 1);
        const SQLLEN got = (ind == SQL_NO_TOTAL || ind > prm) ? prm : std::max<SQLLEN>(ind, 0);
        value.append(piece.data(), static_cast<size_t>(got));
        if (r == SQL_SUCCESS) break;
    }
    col->text.assign(value.begin(), value.end());
    col->text.push_back(0);
    col->indicator = static_cast<SQLLEN>(value.size());
    return 0;
}

int store_text(int obs, int v, Column *col) {
    DsaStore *st = dsa_current;
    StorageType t = st->typ[v - 1];
    if (col->indicator < 0 && col->indicator != SQL_NO_TOTAL) {
        if (vartype_is_str(t)) dsa_set_str(st, v, obs, "");
        return 0;
    }
    const size_t room = col->text.size() - (col->c_type == SQL_C_BINARY ? 0 : 1);
    const size_t n = col->indicator == SQL_NO_TOTAL ? strnlen(col->text.data(), room)
                                                    : std::min(static_cast<size_t>(col->indicator), room);
    char *p = col->text.data();
    const bool binary = col->c_type == SQL_C_BINARY || std::memchr(p, 0, n) != nullptr;
    if (!binary) p[n] = 0;  // within the buffer: text buffers keep a byte for it
    if (vartype_is_str(t) && (binary || n > ST_STR_MAX)) {
        if (int rc = var_recast(v, ST_STRL, cur_N)) return rc;
        t = ST_STRL;
    }
    if (vartype_is_strl(t)) {
        if (binary) return dsa_set_strl_bytes(st, v, obs, GSO_BINARY, static_cast<int>(n), p);
        return dsa_set_strl_bytes(st, v, obs, GSO_TEXT, static_cast<int>(n + 1), p);
    }
    if (static_cast<int>(n) > vartype_width(t)) {
        if (int rc = var_widen_str(v, static_cast<int>(n), cur_N); rc > 0) return rc;
    }
    dsa_set_str(st, v, obs, p);
    return 0;
}

int store_cell(int obs, int v, Column *col) {
    DsaStore *st = dsa_current;
    const StorageType t = st->typ[v - 1];
    if (vartype_is_string(t)) return store_text(obs, v, col);
    if (col->indicator == SQL_NULL_DATA) {
        dsa_set_num(st, v, obs, system_missing);
        return 0;
    }
    double x = 0;
    switch (col->kind) {
    case K_INT: x = col->int_value; break;
    case K_TEXT: {
        const size_t room = col->text.size() - 1;
        const size_t n = col->indicator < 0 ? strnlen(col->text.data(), room)
                                            : std::min(static_cast<size_t>(col->indicator), room);
        const std::string s(col->text.data(), n);
        char *end = nullptr;
        errno = 0;
        const long double v2 = std::strtold(s.c_str(), &end);
        if (s.empty() || *end != 0 || errno == ERANGE || v2 > BIGINT_DOUBLE_MAX || v2 < BIGINT_DOUBLE_MIN)
            return err_line("Could not convert big int to double", RC_ODBC_COLUMN);
        x = static_cast<double>(v2);
        break;
    }
    case K_TIMESTAMP: {
        const auto &ts = col->timestamp;
        const double d = date_mdy(ts.month, ts.day, ts.year);
        x = version_in_force >= VERSION_CLOCK_TIMES ? datetime_dhms(d, ts.hour, ts.minute, ts.second) : d;
        break;
    }
    case K_TIME: x = datetime_dhms(0, col->time.hour, col->time.minute, col->time.second); break;
    case K_DATE: x = date_mdy(col->date.month, col->date.day, col->date.year); break;
    default: x = col->double_value; break;
    }
    if (is_integer_storage_type(t)) {
        uint16_t now = t;
        if (int rc = var_promote_for_value(x, v, &now)) return rc;
        if (now != t) recast_note(dsa_var_name(st, v), t, now);
    }
    dsa_set_num(st, v, obs, x);
    return 0;
}

int fetch_rows(SQLHANDLE stmt, const Request &req, std::vector<Column> *cols) {
    DsaStore *st = dsa_current;
    int allocated = 0, next = 1, poll = 0;
    auto finish = [&](int rc) {
        dsa_lower_N(st, next - 1);
        dsa_publish(st);
        return rc;
    };
    for (int row = 1;; ++row) {
        const SQLRETURN r = odbc_api.SQLFetch(stmt);
        odbc_last_rc = r;
        if (r == SQL_NO_DATA) break;
        if (!odbc_ok(r)) {
            odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
            return finish(RC_ODBC_FETCH);
        }
        if (break_poll(&poll), out_break) return finish(1);
        if (req.has_in && (row < req.in_first || row > req.in_last)) continue;
        if (next > allocated) {
            const int more = std::max(allocated, OBS_GROW_MIN);
            if (int rc = dsa_add_obs(st, more, true)) return finish(rc);
            allocated += more;
        }
        for (size_t k = 0; k < cols->size(); ++k) {
            Column &col = (*cols)[k];
            if (req.long_data) {
                if (int rc = get_column_data(stmt, &col)) return finish(rc);
            } else if (col.kind == K_TEXT || col.kind == K_LONG) {
                if (int rc = refetch_if_cut(stmt, &col)) return finish(rc);
            }
            if (int rc = store_cell(next, static_cast<int>(k) + 1, &col)) return finish(rc);
            st = dsa_current;
        }
        // A row the condition rejects leaves its observation to the next.
        if (req.has_if && !std_ifpgm_true(next)) {
            if (int rc = cond_eval_take()) return finish(expr_report_failure(rc));
            continue;
        }
        ++next;
    }
    return finish(0);
}

int run_sql(SQLHANDLE stmt, const std::string &sql) {
    std::string text = sql;
    odbc_last_rc = odbc_api.SQLExecDirect(stmt, reinterpret_cast<SQLCHAR *>(text.data()), SQL_NTS);
    return odbc_last_rc;
}

std::string trimmed(const std::string &s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

int exec_multistatement(SQLHANDLE stmt, const std::string &text) {
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t e = text.find(';', at);
        if (e == std::string::npos) e = text.size();
        if (e == at) {
            ++at;
            continue;
        }
        std::string piece = text.substr(at, e - at);
        at = e + 1;
        if (!first) piece = trimmed(piece);
        if (piece.size() < 6) break;  // too short to be a statement
        first = false;
        // A piece that returned rows would leave its cursor open.
        odbc_api.SQLCloseCursor(stmt);
        const SQLRETURN r = run_sql(stmt, piece);
        if (!odbc_ok_or_nodata(r)) return RC_ODBC_CALL;
    }
    return 0;
}

int parse_request(Request *req, std::string *table, std::string *exec) {
    // The name list: name or name = column, up to if, in, a comma or the end.
    for (;;) {
        const char *tok = tok_get(&cmd_tok, tok_delims);
        if (!*tok || (is_varlist_end(tok) && std::strcmp(tok, "=") != 0)) {
            tok_unget(&cmd_tok);
            break;
        }
        if (std::strcmp(tok, "=") == 0) return error(198);
        std::string name = odbc_token_text(tok), column = name;
        const char *eq = tok_get(&cmd_tok, tok_delims);
        if (std::strcmp(eq, "=") == 0) {
            const char *col = tok_get(&cmd_tok, tok_delims);
            if (!*col || is_varlist_end(col)) return error(198);
            column = odbc_token_text(col);
            if (column.size() > ODBC_TABLE_NAME_MAX) column.resize(ODBC_TABLE_NAME_MAX);
        } else {
            tok_unget(&cmd_tok);
        }
        req->names.emplace_back(name, column);
    }
    tok_save(&cmd_tok, &req->after_names);
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    // The condition may name the variables being loaded: it is compiled
    // once they exist.
    rec->if_spec = CLAUSE_LOCATE_ONLY;
    rec->in_spec = CLAUSE_SPECIAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    req->has_in = rec->has_in != 0;
    req->has_if = rec->has_if != 0;
    if (req->has_in) {
        req->in_first = rec->in_first;
        req->in_last = rec->in_last;
    }
    Tokenizer *t = &cmd_tok;
    const bool clear = opt_switch(t, rec, "clear", 5, 0) == 1;
    const bool replace = opt_switch(t, rec, "replace", 7, 0) == 1;
    if (!clear && !replace && ds_changed != 0) return error(4);
    std::vector<char> buf(EXEC_TEXT_MAX + 1);
    opt_words(t, rec, "table", 1, buf.data(), ODBC_TABLE_NAME_MAX + 1, 1);
    *table = buf.data();
    opt_words(t, rec, "exec", 1, buf.data(), EXEC_TEXT_MAX + 1, 1);
    *exec = buf.data();
    if (!table->empty() && !exec->empty()) return err_line("table() and exec() are mutually exclusive", 198);
    if (table->empty() && exec->empty()) return err_line("table() or exec() is required", 198);
    if (int rc = odbc_parse_source_options(t, rec, false)) return rc;
    req->lowercase = opt_switch(t, rec, "lowercase", 3, 0) == 1;
    req->noquote = opt_switch(t, rec, "noquote", 3, 0) == 1;
    req->sqlshow = opt_switch(t, rec, "sqlshow", 3, 0) == 1;
    req->allstring = opt_switch(t, rec, "allstring", 6, 0) == 1;
    req->datestring = opt_switch(t, rec, "datestring", 7, 0) == 1;
    req->multistatement = opt_switch(t, rec, "multistatement", 6, 0) == 1;
    req->bigint_as_double = opt_switch(t, rec, "bigintasdouble", 5, 0) == 1;
    if (req->multistatement && exec->empty()) return err_line("must specify exec() with multistatement", 198);
    if (int rc = opt_check_leftover(t, rec)) return rc;
    odbc_exchange_credentials();
    return 0;
}

int load_result(SQLHANDLE stmt, Request *req) {
    SQLSMALLINT n = 0;
    odbc_api.SQLNumResultCols(stmt, &n);
    for (SQLSMALLINT c = 1; c <= n && !req->long_data; ++c) {
        Described d;
        if (int rc = describe(stmt, static_cast<SQLUSMALLINT>(c), &d)) return rc;
        req->long_data = is_long_column(d);
    }
    std::vector<Column> cols;
    cols.reserve(static_cast<size_t>(std::max<SQLSMALLINT>(n, 0)));
    int rc = req->names.empty() ? map_all_columns(stmt, *req, n, &cols) : map_named_columns(stmt, *req, n, &cols);
    if (!rc && req->has_if) {
        ParseRecord *rec = &cmd_parse;
        tok_restore(&cmd_tok, &req->after_names);
        parse_record_reset_specs(rec);
        rec->varlist_spec = CLAUSE_NOT_ALLOWED;
        rec->if_spec = CLAUSE_OPTIONAL;
        rec->in_spec = CLAUSE_SPECIAL;
        rec->options_spec = CLAUSE_OPTIONAL;
        rc = parse_std_syntax(&cmd_tok, rec);
        opt_clear_marks(rec);
    }
    if (!rc) rc = fetch_rows(stmt, *req, &cols);
    odbc_unbind(stmt);
    return rc;
}

}  // namespace

int odbc_load(SQLHANDLE /*env*/, SQLHANDLE dbc) {
    opt_clear_data(&cmd_tok);
    if (cur_N > 0 || cur_K > 0) return error(18);
    Request req;
    std::string table, exec;
    if (int rc = parse_request(&req, &table, &exec)) return rc;
    SQLHANDLE stmt = nullptr;
    if (int rc = odbc_connect_stmt(dbc, &stmt)) return rc;
    const std::string sql =
        table.empty() ? exec : "SELECT * FROM " + (req.noquote ? table : odbc_quote_identifier(table));
    if (req.sqlshow) text_note(sql);
    int rc = 0;
    if (req.multistatement) {
        rc = exec_multistatement(stmt, exec);
    } else if (!odbc_ok(run_sql(stmt, sql))) {
        rc = RC_ODBC_CALL;
    }
    if (rc) {
        odbc_report_diagnostics(SQL_HANDLE_STMT, stmt);
        odbc_release(dbc, &stmt);
        return rc;
    }
    rc = load_result(stmt, &req);
    odbc_release(dbc, &stmt);
    if (rc) {
        dataset_clear(true);
        return rc;
    }
    ds_vars_brought_in();
    ds_changed_bump();
    ds_vars_noted(cur_K);
    return 0;
}
