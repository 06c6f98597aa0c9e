#include "engine/data/odbc_manager.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/file_services.h"
#include "engine/data/odbc_exec.h"
#include "engine/data/odbc_insert.h"
#include "engine/data/odbc_load.h"
#include "engine/data/odbc_query.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

OdbcApi odbc_api{};
int16_t odbc_last_rc = 0;
OdbcConnectState odbc_connect_state;

namespace {

constexpr int RC_ODBC_MISSING = 680;
constexpr int RC_ODBC_CALL = 682;
constexpr int ODBC_MGR_IODBC = 1;
constexpr int SEARCH_DIRS_MAX = 32;
constexpr int ODBC_PATH_MAX = 5286;
constexpr SQLINTEGER SQL_ATTR_ODBC_VERSION = 200;
constexpr uintptr_t SQL_OV_ODBC3 = 3;
constexpr SQLINTEGER SQL_IS_UINTEGER = -5;
constexpr SQLSMALLINT DIAG_STATE_SIZE = 6;
constexpr SQLSMALLINT DIAG_MSG_SIZE = 5300;
constexpr int CONNECT_OUT_SIZE = 21148;

void *lib = nullptr;
bool ready = false;

// Entry names in binding order; SQLFreeStmt alone may be absent.
constexpr const char *ENTRY_NAMES[] = {
    "SQLDataSources",   "SQLDriverConnect", "SQLDescribeCol",   "SQLGetInfo",
    "SQLTables",        "SQLColumns",       "SQLExecDirect",    "SQLColAttribute",
    "SQLPrepare",       "SQLDataSourcesW",  "SQLDriverConnectW", "SQLDescribeColW",
    "SQLGetInfoW",      "SQLTablesW",       "SQLColumnsW",      "SQLExecDirectW",
    "SQLColAttributeW", "SQLPrepareW",      "SQLDisconnect",    "SQLAllocHandle",
    "SQLFreeHandle",    "SQLFreeStmt",      "SQLBindCol",       "SQLGetData",
    "SQLBindParameter", "SQLFetch",         "SQLSetEnvAttr",    "SQLSetConnectAttr",
    "SQLSetStmtAttr",   "SQLNumResultCols", "SQLGetDiagRec",    "SQLError",
    "SQLCloseCursor",   "SQLBrowseConnect", "SQLEndTran",       "SQLExecute",
};
constexpr int ENTRY_COUNT = sizeof ENTRY_NAMES / sizeof ENTRY_NAMES[0];
static_assert(sizeof(OdbcApi) == ENTRY_COUNT * sizeof(void *));

// The search list, built once per run from the environment.
std::vector<std::string> search_dirs;
bool search_built = false;

void build_search_dirs() {
    search_built = true;
    const char *dy = std::getenv("DYLD_LIBRARY_PATH");
    const char *ld = std::getenv("LD_LIBRARY_PATH");
    // The multiarch folders follow the classic ones: Debian-style systems
    // keep the driver manager there and nowhere else.
    std::string path = std::string(dy ? dy : "") + ":" + (ld ? ld : "") +
                       ":/usr/lib:/lib64:/usr/lib64:/lib:/usr/local/lib:"
                       "/usr/lib/x86_64-linux-gnu:/usr/lib/aarch64-linux-gnu:";
    size_t at = 0;
    while (at < path.size() && static_cast<int>(search_dirs.size()) < SEARCH_DIRS_MAX) {
        size_t end = path.find(':', at);
        if (end == std::string::npos) end = path.size();
        if (end > at) search_dirs.push_back(path.substr(at, end - at));
        at = end + 1;
    }
}

int find_library(const char *name, std::string *out) {
    if (!search_built) build_search_dirs();
    std::vector<std::string> cands{name};
    for (const auto &d : search_dirs) cands.push_back(d + "/" + name);
    for (auto &c : cands) {
        if (!file_exists(c.c_str())) continue;
        if (c.size() > ODBC_PATH_MAX) c.resize(ODBC_PATH_MAX);
        if (debug) {
            const uint8_t cls = out_class;
            out_class = OUT_TEXT;
            out_text(("ODBC Library: " + c).c_str());
            out_newline();
            out_class = cls;
        }
        *out = c;
        return 0;
    }
    out->clear();
    return RC_ODBC_MISSING;
}

int not_found(const char *lib_name) {
    err_line((std::string("The ODBC file ") + lib_name + " could not be found on this system.").c_str());
    return err_line("Setting the unix LD_LIBRARY_PATH environment variable may correct this error.",
                    RC_ODBC_MISSING);
}

int bind_manager() {
    if (lib) return ready ? 0 : RC_ODBC_MISSING;
    const char *lib_name = odbcmgr == ODBC_MGR_IODBC ? "libiodbc.so" : "libodbc.so";
    std::string path;
    // Without the development package only the versioned file is there.
    if (find_library(lib_name, &path) && find_library((std::string(lib_name) + ".2").c_str(), &path))
        return not_found(lib_name);
    lib = dlopen(path.c_str(), RTLD_NOW);
    if (!lib) return not_found(lib_name);
    void **slots = reinterpret_cast<void **>(&odbc_api);
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        slots[i] = dlsym(lib, ENTRY_NAMES[i]);
        if (!slots[i] && std::strcmp(ENTRY_NAMES[i], "SQLFreeStmt") != 0) {
            err_line((std::string("The function ") + ENTRY_NAMES[i] + " could not be found in " +
                      lib_name + ", ").c_str());
            return err_line("therefore, some ODBC services may be unavailable.", RC_ODBC_MISSING);
        }
    }
    ready = true;
    odbc_connect_state = OdbcConnectState{};
    return 0;
}

// The text of _setauth's next word; 1 when it is too long.
int setauth_word(std::string *out) {
    const char *tok = tok_get(&cmd_tok, tok_delims);
    *out = odbc_token_text(tok);
    return out->size() > ODBC_SETAUTH_MAX ? 1 : 0;
}

int odbc_setauth() {
    std::string user, password;
    if (setauth_word(&user)) return odbc_error_text("username too long", 198);
    if (setauth_word(&password)) return odbc_error_text("password too long", 198);
    if (*tok_get(&cmd_tok, tok_delims)) return odbc_error_text("invalid syntax", 198);
    odbc_connect_state.auth_user = user;
    odbc_connect_state.auth_password = password;
    return 0;
}

using Handler = int (*)(SQLHANDLE env, SQLHANDLE dbc);
struct Subcommand {
    const char *word;
    int min;
    Handler run;
};
int run_setauth(SQLHANDLE, SQLHANDLE) { return odbc_setauth(); }
constexpr Subcommand SUBCOMMANDS[] = {
    {"list", 2, odbc_list},       {"query", 1, odbc_query}, {"describe", 3, odbc_describe},
    {"load", 2, odbc_load},       {"insert", 2, odbc_insert}, {"exec", 3, odbc_exec},
    {"sqlfile", 3, odbc_sqlfile}, {"_setauth", 8, run_setauth},
};

// Drivers differ in whether they honour the braces of the ODBC rules (SQLite's
// does not), so a value that would need them could still add keywords of
// its own: such values are refused instead.
bool value_is_plain(const std::string &v) { return v.find_first_of(";{}") == std::string::npos; }

}  // namespace

std::string odbc_token_text(const char *tok) {
    if (!tok) return "";
    if (tok[0] == '"') return tok + 1;
    if (tok[0] == '`' && tok[1] == '"') return tok + 2;
    return tok;
}

int odbc_error_text(const char *text, int rc) { return err_line(text, rc); }

int odbc_parse_auth_options(Tokenizer *t, ParseRecord *rec) {
    auto &cs = odbc_connect_state;
    char buf[ODBC_AUTH_MAX + 1];
    cs.user.clear();
    cs.password.clear();
    opt_words(t, rec, "user", 1, buf, sizeof buf, 1);
    if (buf[0]) cs.user = buf;
    opt_words(t, rec, "password", 1, buf, sizeof buf, 1);
    if (buf[0]) cs.password = buf;
    opt_words(t, rec, "dialog", 1, buf, sizeof buf, 1);
    static constexpr const char *COMPLETION[] = {"noprompt", "complete", "prompt", "required"};
    cs.driver_completion = 0;
    if (buf[0]) {
        int k = 0;
        while (k < 4 && std::strcmp(buf, COMPLETION[k]) != 0) ++k;
        if (k == 4) {
            err_line("dialog() invalid, please choose from");
            return err_line("noprompt, prompt, required, complete", 198);
        }
        cs.driver_completion = static_cast<SQLUSMALLINT>(k);
    }
    return 0;
}

int odbc_parse_source_options(Tokenizer *t, ParseRecord *rec, bool require_given) {
    auto &cs = odbc_connect_state;
    std::vector<char> dsn(ODBC_DSN_MAX + 1), conn(ODBC_CONNSTR_MAX + 1);
    opt_words(t, rec, "dsn", 3, dsn.data(), ODBC_DSN_MAX + 1, 1);
    opt_words(t, rec, "connectionstring", 4, conn.data(), ODBC_CONNSTR_MAX + 1, 1);
    if (dsn[0]) cs.dsn = dsn.data();
    cs.connection_string = conn.data();
    const bool no_source = require_given ? (!dsn[0] && !conn[0]) : (cs.dsn.empty() && !conn[0]);
    if (no_source) return odbc_error_text("dsn() or connectionstring() required", 198);
    if (dsn[0] && conn[0]) return odbc_error_text("dsn() and connectionstring() are mutually exclusive", 198);
    return odbc_parse_auth_options(t, rec);
}

void odbc_exchange_credentials() {
    auto &cs = odbc_connect_state;
    if (cs.user.empty()) cs.user = cs.auth_user;
    else cs.auth_user = cs.user;
    if (cs.password.empty()) cs.password = cs.auth_password;
    else cs.auth_password = cs.password;
}

std::string odbc_build_connection_string() {
    const auto &cs = odbc_connect_state;
    std::string s;
    if (cs.connection_string.empty()) {
        s = "DSN=" + cs.dsn + ";";
    } else {
        s = cs.connection_string;
        // Without the separator, UID would become part of the last value.
        if ((!cs.user.empty() || !cs.password.empty()) && s.back() != ';') s += ';';
    }
    if (!cs.user.empty()) s += "UID=" + cs.user + ";";
    if (!cs.password.empty()) s += "PWD=" + cs.password + ";";
    return s;
}

void odbc_report_diagnostics(SQLSMALLINT type, SQLHANDLE h) {
    rresult_reset();
    rresult_set_scalar("sqlerror", odbc_last_rc, 0);
    const uint8_t cls = out_class;
    out_class = OUT_ERROR;
    out_tagl("{p}The ODBC driver reported the following diagnostics{p_end}");
    std::vector<SQLCHAR> msg(DIAG_MSG_SIZE);
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[DIAG_STATE_SIZE] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        msg[0] = 0;
        const SQLRETURN r =
            odbc_api.SQLGetDiagRec(type, h, i, state, &native, msg.data(), DIAG_MSG_SIZE - 1, &len);
        if (!odbc_ok(r)) break;
        // Driver text is shown as plain text: its braces are not markup.
        out_text(reinterpret_cast<char *>(msg.data()));
        out_newline();
        out_text("SQLSTATE=");
        out_text(reinterpret_cast<char *>(state));
        out_newline();
        if (r == SQL_SUCCESS_WITH_INFO) break;
    }
    out_class = cls;
}

int odbc_connect(SQLHANDLE dbc) {
    const auto &cs = odbc_connect_state;
    if ((cs.connection_string.empty() && !value_is_plain(cs.dsn)) || !value_is_plain(cs.user) ||
        !value_is_plain(cs.password))
        return odbc_error_text("dsn(), user() and password() may not contain ;, { or }", 198);
    std::string s = odbc_build_connection_string();
    std::vector<SQLCHAR> out(CONNECT_OUT_SIZE);
    SQLSMALLINT outlen = 0;
    const SQLRETURN r = odbc_api.SQLDriverConnect(
        dbc, nullptr, reinterpret_cast<SQLCHAR *>(s.data()), SQL_NTS, out.data(), CONNECT_OUT_SIZE - 1,
        &outlen, odbc_connect_state.driver_completion);
    // The string holds the password: it is wiped before it is let go.
    std::fill(s.begin(), s.end(), '\0');
    std::fill(out.begin(), out.end(), 0);
    odbc_last_rc = r;
    if (odbc_ok(r)) return 0;
    odbc_report_diagnostics(SQL_HANDLE_DBC, dbc);
    odbc_api.SQLDisconnect(dbc);
    return RC_ODBC_CALL;
}

int odbc_connect_stmt(SQLHANDLE dbc, SQLHANDLE *stmt) {
    *stmt = nullptr;
    if (int rc = odbc_connect(dbc)) return rc;
    const SQLRETURN r = odbc_api.SQLAllocHandle(SQL_HANDLE_STMT, dbc, stmt);
    odbc_last_rc = r;
    if (odbc_ok(r)) return 0;
    odbc_report_diagnostics(SQL_HANDLE_DBC, dbc);
    odbc_release(dbc, stmt);
    return RC_ODBC_CALL;
}

void odbc_unbind(SQLHANDLE stmt) {
    constexpr SQLUSMALLINT SQL_UNBIND = 2;
    if (odbc_api.SQLFreeStmt) odbc_api.SQLFreeStmt(stmt, SQL_UNBIND);
}

void odbc_release(SQLHANDLE dbc, SQLHANDLE *stmt) {
    if (stmt && *stmt) {
        odbc_api.SQLFreeHandle(SQL_HANDLE_STMT, *stmt);
        *stmt = nullptr;
    }
    odbc_api.SQLDisconnect(dbc);
}

std::string odbc_get_info_text(SQLHANDLE dbc, SQLUSMALLINT what) {
    std::vector<char> buf(ODBC_INFO_BUF, 0);
    SQLSMALLINT len = 0;
    const SQLRETURN r = odbc_api.SQLGetInfo(dbc, what, buf.data(), ODBC_INFO_BUF, &len);
    if (!odbc_ok(r)) return "";
    buf.back() = 0;
    return buf.data();
}

bool odbc_driver_is_monetdb(SQLHANDLE dbc) {
    constexpr SQLUSMALLINT SQL_DRIVER_NAME = 6;
    std::string name = odbc_get_info_text(dbc, SQL_DRIVER_NAME);
    for (char &c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name == "monetdb";
}

std::string odbc_quote_identifier(const std::string &name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

int odbc_cmd(int /*mode*/) {
    if (int rc = bind_manager()) return rc;
    const char *tok = tok_get(&cmd_tok, tok_delims);
    if (!tok || !*tok) return error(198);
    const std::string word = tok;
    SQLHANDLE env = nullptr, dbc = nullptr;
    auto free_handles = [&] {
        if (dbc) odbc_last_rc = odbc_api.SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env) odbc_last_rc = odbc_api.SQLFreeHandle(SQL_HANDLE_ENV, env);
    };
    odbc_last_rc = odbc_api.SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &env);
    if (!odbc_ok(odbc_last_rc)) {
        env = nullptr;
        free_handles();
        return odbc_error_text("failed to allocate environment handle", RC_ODBC_CALL);
    }
    odbc_last_rc = odbc_api.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                          reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_UINTEGER);
    if (!odbc_ok(odbc_last_rc)) {
        free_handles();
        return odbc_error_text("failed to set the odbc application version to 3.x", RC_ODBC_CALL);
    }
    odbc_last_rc = odbc_api.SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    if (!odbc_ok(odbc_last_rc)) {
        dbc = nullptr;
        free_handles();
        return odbc_error_text("failed to allocate connection handle", RC_ODBC_CALL);
    }
    int rc = -1;
    for (const auto &s : SUBCOMMANDS)
        if (abbrev_match(word.c_str(), s.word, s.min)) {
            rc = s.run(env, dbc);
            break;
        }
    if (rc < 0) rc = err_not_allowed(word.c_str());
    free_handles();
    return rc;
}
