#include "engine/ext/plugin.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/file_services.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/data/storage_type.h"
#include "engine/data/strl.h"
#include "engine/ext/kelvo_plugin.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/str_copy.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/scalars.h"
#include "engine/output/number_format.h"
#include "engine/output/value_label_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/program_cmd.h"
#include "engine/system/settings.h"

namespace {

constexpr double SYS_MISSING = MissingValue::DOUBLE_DOT;
// The table's own congruential generator: x = 69069 x mod 2^31.
constexpr uint32_t LCG_MULT = 69069u;
constexpr uint32_t LCG_SEED = 1001u;
constexpr double LCG_SCALE = 2147483648.0;

KelvoPluginHost host_table;
uint32_t lcg_state = LCG_SEED;

// The call being run: its variable map (pvar -> dataset variable), range
// and interface major version.
std::vector<int> call_vars;
bool call_has_list = false;
int call_in_first = 1, call_in_last = 0;
bool call_has_if = false;
int call_major = 3;

int str_max() { return call_major >= 3 ? ST_STR_MAX : PLUGIN_STR_OLD_MAX; }

// A pvar mapped to a dataset variable, 0 when out of range.
int map_var(int pvar) {
    if (call_has_list) {
        if (pvar < 1 || pvar > static_cast<int>(call_vars.size())) return 0;
        return call_vars[static_cast<size_t>(pvar - 1)];
    }
    return (pvar >= 1 && pvar <= cur_K) ? pvar : 0;
}

bool obs_ok(int obs) { return obs >= 1 && obs <= cur_N; }

StorageType var_type(int v) { return cur_tables.typ[v - 1]; }

// ---- host functions -------------------------------------------------------------

int h_display(const char *t) { return out_tagl(t); }
int h_display_text(const char *t) { return out_text_keep_style(t); }
int h_flush() { return out_flush(); }
int h_set_class(int c) {
    out_class = static_cast<uint8_t>(c);
    return out_apply_class();
}
// No destination size is passed, so reading a whole line into it could
// overrun the plug-in's buffer: the slot answers an empty line.
int h_read_line(char *dst, const char *) {
    if (dst) dst[0] = '\0';
    return 1;
}
int h_poll() {
    static int counter = 0;
    break_poll(&counter);
    return out_break;
}
int h_drain() {
    int counter = pollrate;
    break_poll_pump(&counter);
    return out_break;
}
char *h_format(char *dst, const char *fmt, double x) { return format_number_to(dst, fmt, x); }
char *h_format_labeled(char *dst, const char *fmt, double x, const char *label) {
    const ValueLabel *vl = label && *label ? vlab_find(label) : nullptr;
    return format_value_labeled_to(dst, fmt, x, vl);
}
char *h_next_word(char *dst, int set) {
    const char *delims = set == 1 ? tok_delims : set == 2 ? tok_delims_file
                                               : set == 3 ? tok_delims_nopm
                                                          : nullptr;
    if (!delims) {
        dst[0] = '\0';
        return dst;
    }
    str_copy_bounded(dst, tok_get(&cmd_tok, delims), TOK_BUF_SIZE);
    return dst;
}
int h_macro_set(const char *name, const char *value) {
    if (int rc = name_check(name[0] == '_' ? name + 1 : name, false)) return rc;
    if (!value || !*value) {
        macro_drop(name);
        return 0;
    }
    return macro_set(name, value);
}
int h_macro_get(const char *name, char *dst, int len) {
    if (int rc = name_check(name[0] == '_' ? name + 1 : name, false)) return rc;
    if (len <= 0) return 0;
    macro_get_n(name, dst, static_cast<size_t>(len));
    return 0;
}
int h_scalar_get(const char *name, double *x) {
    if (int rc = name_check(name, false)) return rc;
    return scalar_get(name, x, false);
}
int h_scalar_set(const char *name, double x) {
    if (int rc = name_check(name, false)) return rc;
    return scalar_set(name, x) ? 9999 : 0;
}
int h_scalar_set_from(const char *name, double *x) { return h_scalar_set(name, *x); }

bool find_matrix(const char *name, MatrixView *v) {
    return matrix_find(name, v) != nullptr && (v->kind == MAT_DENSE || v->kind == MAT_SYMMETRIC);
}
int h_matrix_store(const char *name, int sym, double *a, int ld, int r0, int r1, int c0,
                   int c1) {
    if (int rc = name_check(name, false)) return rc;
    if (sym != 0 && sym != 1) return 9997;
    if (r1 < r0 || c1 < c0) return 9999;
    return matrix_store(name, sym ? MAT_SYMMETRIC : MAT_DENSE, a, ld, r0, r1, c0, c1) ? 0 : 9999;
}
int h_matrix_copy(const char *name, double *a, int n) {
    if (int rc = name_check(name, false)) return rc;
    MatrixView v;
    if (!matrix_find(name, &v)) return 9999;
    int total = v.rows * v.cols;
    if (n < total) return 9999;
    matrix_view_to_dense(&v, a);
    return 0;
}
int h_matrix_info(const char *name, KelvoMatrixInfo *out) {
    MatrixView v;
    if (!matrix_find(name, &v)) {
        *out = KelvoMatrixInfo{-1, 0, 0, 0};
        return 0;
    }
    out->kind = v.kind == MAT_DENSE ? 0 : v.kind == MAT_SYMMETRIC ? 1 : -1;
    out->nonzero = v.nnz;
    out->rows = v.rows;
    out->cols = v.cols;
    return v.rows;
}
int h_matrix_el0(const char *name, int r, int c, double *x) {
    if (int rc = name_check(name, false)) return rc;
    MatrixView v;
    if (!find_matrix(name, &v)) return 9999;
    if (r < 0 || r >= v.rows || c < 0 || c >= v.cols) return 9999;
    *x = matrix_elem(&v, r, c);
    return 0;
}
int h_matrix_el(const char *name, int r, int c, double *x) {
    if (int rc = name_check(name, false)) return rc;
    MatrixView v;
    if (!matrix_find(name, &v)) return 111;
    if (v.kind != MAT_DENSE && v.kind != MAT_SYMMETRIC) return 498;
    if (r < 1 || r > v.rows || c < 1 || c > v.cols) return 503;
    *x = matrix_elem(&v, r - 1, c - 1);
    return 0;
}
// A symmetric matrix takes an off-diagonal element only once it is dense.
int densify(const char *name, MatrixView *v) {
    std::vector<double> d(static_cast<size_t>(v->rows) * static_cast<size_t>(v->cols));
    matrix_view_to_dense(v, d.data());
    if (!matrix_put_dense(name, d.data(), v->rows, v->cols)) return 909;
    return matrix_find(name, v) ? 0 : 909;
}
int h_matrix_store_el(const char *name, int r, int c, double x) {
    if (int rc = name_check(name, false)) return rc;
    MatrixView v;
    if (!matrix_find(name, &v)) return 111;
    if (v.kind != MAT_DENSE && v.kind != MAT_SYMMETRIC) return 498;
    if (r < 1 || r > v.rows || c < 1 || c > v.cols) return 503;
    if (v.kind == MAT_SYMMETRIC && r != c && call_major >= 3)
        if (int rc = densify(name, &v)) return rc;
    matrix_set_elem(&v, r - 1, c - 1, x);
    return 0;
}
// The unchecked forms still refuse what would touch memory outside a matrix.
int h_matrix_el_unchecked(const char *name, int r, int c, double *x) {
    if (h_matrix_el(name, r, c, x) != 0) *x = SYS_MISSING;
    return 0;
}
int h_matrix_store_el_unchecked(const char *name, int r, int c, double x) {
    h_matrix_store_el(name, r, c, x);
    return 0;
}
int h_matrix_cols(const char *name) {
    MatrixView v;
    if (name_check(name, false) || !find_matrix(name, &v)) return 0;
    return v.cols;
}
int h_matrix_rows(const char *name) {
    MatrixView v;
    if (name_check(name, false) || !find_matrix(name, &v)) return 0;
    return v.rows;
}

// Dataset access. The "unchecked" slots keep their speed but are bounds
// checked all the same: a plug-in's bad index must not reach engine memory.
double h_data(int var, int obs) {
    if (var < 1 || var > cur_K || !obs_ok(obs) || vartype_is_string(var_type(var)))
        return SYS_MISSING;
    return dsa_get_num(dsa_current, var, obs);
}
double h_data_unchecked(int var, int obs) { return h_data(var, obs); }
int h_nobs() { return cur_N; }
int h_nvar() { return cur_K; }
int h_is_missing(double x) { return x >= SYS_MISSING ? 1 : 0; }
int h_var_index(const char *name, int) {
    int v = var_lookup(name, 0, varabbrev ? 0 : 1);
    if (v < 1 || v > cur_K) return 0;
    if (!call_has_list) return v;
    for (size_t i = 0; i < call_vars.size(); i++)
        if (call_vars[i] == v) return static_cast<int>(i + 1);
    return 0;
}
int h_is_string(int pvar) {
    int v = map_var(pvar);
    return v && vartype_is_string(var_type(v)) ? 1 : 0;
}
void h_abbrev(char *name, double n) {
    std::string s = name;
    size_t a = s.find_first_not_of(' ');
    size_t b = s.find_last_not_of(' ');
    s = a == std::string::npos ? "" : s.substr(a, b - a + 1);
    if (!num_is_missing(n) && n >= 1 && s.size() > static_cast<size_t>(n)) {
        size_t keep = static_cast<size_t>(n);
        s = s.substr(0, keep - 1) + "~";
    }
    std::memcpy(name, s.c_str(), s.size() + 1);
}
double h_round_to(double x, double unit) {
    if (num_is_missing_or_nan(x) || num_is_missing_or_nan(unit)) return SYS_MISSING;
    if (unit == 0) return x;
    return unit * std::floor(x / unit + 0.5);
}
double checked(double r) { return std::isfinite(r) ? r : SYS_MISSING; }
double h_sqrt(double x) { return num_is_missing_or_nan(x) || x < 0 ? SYS_MISSING : std::sqrt(x); }
double h_pow(double x, double y) {
    if (num_is_missing_or_nan(x) || num_is_missing_or_nan(y)) return SYS_MISSING;
    return checked(std::pow(x, y));
}
double h_log(double x) { return num_is_missing_or_nan(x) || x <= 0 ? SYS_MISSING : std::log(x); }
double h_exp(double x) { return num_is_missing_or_nan(x) ? SYS_MISSING : checked(std::exp(x)); }
double h_uniform() {
    lcg_state = (LCG_MULT * lcg_state) & 0x7fffffffu;
    return lcg_state / LCG_SCALE;
}
int h_store_unchecked(int var, int obs, double x) {
    if (var >= 1 && var <= cur_K && obs_ok(obs) && !vartype_is_string(var_type(var)))
        dsa_set_num(dsa_current, var, obs, x);
    return 0;
}
int h_store(int pvar, int obs, double x) {
    int v = map_var(pvar);
    if (!v || !obs_ok(obs)) return 498;
    if (vartype_is_string(var_type(v))) return 109;
    dsa_set_num(dsa_current, v, obs, x);
    return 0;
}
int h_store_str(int pvar, int obs, const char *s) {
    int v = map_var(pvar);
    if (!v || !obs_ok(obs) || !vartype_is_string(var_type(v))) return 0;
    std::string t(s, strnlen(s, static_cast<size_t>(str_max())));
    if (vartype_is_strl(var_type(v)))
        dsa_set_strl_bytes(dsa_current, v, obs, GSO_TEXT, static_cast<int>(t.size() + 1), t.c_str());
    else
        dsa_set_str(dsa_current, v, obs, t.c_str());
    return 0;
}
int h_selected(int obs) { return !call_has_if || std_ifpgm_true(obs) ? 1 : 0; }
int h_in_first() { return call_in_first; }
int h_in_last() { return call_in_last; }
int h_nvars_call() { return call_has_list ? static_cast<int>(call_vars.size()) : 0; }
int h_display_error(const char *t) { return out_error(t); }
int h_data_get(int pvar, int obs, double *x) {
    int v = map_var(pvar);
    if (!v || !obs_ok(obs)) return 498;
    *x = vartype_is_string(var_type(v)) ? SYS_MISSING : dsa_get_num(dsa_current, v, obs);
    return 0;
}
int h_data_get_unchecked(int pvar, int obs, double *x) {
    if (h_data_get(pvar, obs, x)) *x = SYS_MISSING;
    return 0;
}
int h_str_get(int pvar, int obs, char *dst) {
    dst[0] = '\0';
    int v = map_var(pvar);
    if (!v || !obs_ok(obs) || !vartype_is_string(var_type(v))) return 0;
    dsa_get_str_n(dsa_current, v, obs, dst, str_max());
    dst[str_max()] = '\0';
    return 0;
}
int h_is_strl(int pvar) {
    int v = map_var(pvar);
    return v && vartype_is_strl(var_type(v)) ? 1 : 0;
}
const GSO *strl_value(int pvar, int obs) {
    int v = map_var(pvar);
    if (!v || !obs_ok(obs) || !vartype_is_strl(var_type(v))) return nullptr;
    Dsablob *ref = nullptr;
    GSO *g = nullptr;
    dsa_get_strl_gso(&ref, &g, dsa_current, v, obs);
    return g && !gso_is_code(g) ? g : nullptr;
}
int h_is_binary(int pvar, int obs) {
    const GSO *g = strl_value(pvar, obs);
    return g && g->type == GSO_BINARY ? 1 : 0;
}
int h_str_len(int pvar, int obs) {
    int v = map_var(pvar);
    if (!v || !obs_ok(obs) || !vartype_is_string(var_type(v))) return 0;
    if (const GSO *g = strl_value(pvar, obs))
        return g->type == GSO_TEXT && g->storlen > 0 ? g->storlen - 1 : g->storlen;
    if (vartype_is_strl(var_type(v))) return 0;
    std::vector<char> buf(static_cast<size_t>(ST_STR_MAX) + 1);
    dsa_get_str(dsa_current, v, obs, buf.data());
    return static_cast<int>(std::strlen(buf.data()));
}
int h_str_copy(int pvar, int obs, char *dst, int len) {
    if (len <= 0) return -1;
    int v = map_var(pvar);
    if (!v || !obs_ok(obs) || !vartype_is_string(var_type(v))) {
        dst[0] = '\0';
        return -1;
    }
    if (const GSO *g = strl_value(pvar, obs)) {
        int n = g->storlen < len ? g->storlen : len;
        std::memcpy(dst, gso_data(g), static_cast<size_t>(n));
        if (n == len) dst[len - 1] = '\0';
        return n;
    }
    std::vector<char> buf(static_cast<size_t>(ST_STR_MAX) + 1);
    dsa_get_str(dsa_current, v, obs, buf.data());
    str_copy_bounded(dst, buf.data(), static_cast<size_t>(len));
    return static_cast<int>(std::strlen(dst));
}

void fill_table(int major, int minor) {
    KelvoPluginHost &t = host_table;
    t.display = h_display;
    t.display_text = h_display_text;
    t.flush = h_flush;
    t.set_class = h_set_class;
    t.read_line = h_read_line;
    t.poll = h_poll;
    t.drain = h_drain;
    t.format = h_format;
    t.format_labeled = h_format_labeled;
    t.next_word = h_next_word;
    t.macro_set = h_macro_set;
    t.macro_get = h_macro_get;
    t.scalar_get = h_scalar_get;
    t.scalar_set_from = h_scalar_set_from;
    t.matrix_store = h_matrix_store;
    t.matrix_copy = h_matrix_copy;
    t.matrix_info = h_matrix_info;
    t.matrix_el0 = h_matrix_el0;
    t.matsize = matsize;
    t.data_unchecked = h_data_unchecked;
    t.data = h_data;
    t.nobs = h_nobs;
    t.nvar = h_nvar;
    t.missval = SYS_MISSING;
    t.missval2 = SYS_MISSING;
    t.is_missing = h_is_missing;
    t.var_index = h_var_index;
    t.is_string = h_is_string;
    t.abbrev = h_abbrev;
    t.break_flag = &out_break;
    t.round_to = h_round_to;
    t.sqrt = h_sqrt;
    t.pow = h_pow;
    t.log = h_log;
    t.exp = h_exp;
    t.uniform = h_uniform;
    t.store_unchecked = h_store_unchecked;
    t.store = h_store;
    t.store_str = h_store_str;
    t.selected = h_selected;
    t.in_first = h_in_first;
    t.in_last = h_in_last;
    t.nvars_call = h_nvars_call;
    t.display_error = h_display_error;
    t.matrix_el = h_matrix_el;
    t.matrix_store_el = h_matrix_store_el;
    t.matrix_el_unchecked = h_matrix_el_unchecked;
    t.matrix_store_el_unchecked = h_matrix_store_el_unchecked;
    t.data_get = h_data_get;
    t.data_get_unchecked = h_data_get_unchecked;
    t.matrix_cols = h_matrix_cols;
    t.matrix_rows = h_matrix_rows;
    t.scalar_set = h_scalar_set;
    t.str_get = h_str_get;
    t.version.major = static_cast<int16_t>(major);
    t.version.minor = static_cast<int16_t>(minor);
    t.is_strl = h_is_strl;
    t.is_binary = h_is_binary;
    t.str_len = h_str_len;
    t.str_copy = h_str_copy;
}

int version_refused(int major, int minor) {
    char line[160];
    std::snprintf(line, sizeof line, "plugin interface version is %d.%d.", major, minor);
    err_line(line);
    std::snprintf(line, sizeof line, "This Kelvo only understands plugin interfaces up to %d.%d.",
                  KELVO_PLUGIN_MAJOR_MAX, 0);
    err_line(line);
    return 9997;
}

bool is_url(const char *s) {
    const char *p = s;
    while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-') p++;
    return p > s && std::strncmp(p, "://", 3) == 0;
}

bool is_file(const char *path) {
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

using PgInit = int32_t (*)(KelvoPluginHost *);
using PgEntry = int (*)();
using PgCall = int (*)(int, char **);

}  // namespace

int plugin_define(const char *name, int result_class, const char *using_file, const char *owner) {
    std::string file = using_file && *using_file ? using_file : std::string(name) + ".plugin";
    if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
        file = file.substr(1, file.size() - 2);
    for (PoolObjectType kind : {POOL_PROGRAM, POOL_PLUGIN}) {
        for (void *p = pool_find(name, kind); p; p = pool_next_same_name(p, kind)) {
            const char *o = kind == POOL_PLUGIN ? static_cast<PluginProgram *>(p)->owner
                                                : static_cast<ProgramEntry *>(p)->owner;
            if (std::strcmp(o, owner) != 0) continue;
            out_class = OUT_ERROR;
            out_tagl_reset();
            out_text("program ");
            out_tagl("{bf}");
            out_text(name);
            out_tagl("{sf}");
            out_text(" already defined");
            out_newline();
            return 110;
        }
    }
    if (is_url(file.c_str())) {
        std::string m = "plugin " + file + " is not a local file; plugins are loaded only from local files";
        return err_line(m.c_str(), 601);
    }
    char path[PATH_SERVICE_BUF];
    bool found = false;
    if (file.find('/') != std::string::npos) {
        str_copy_bounded(path, file.c_str(), sizeof path);
        path_expand_tilde_sized(path, sizeof path, 1);
        found = is_file(path);
    } else {
        found = adopath_find_file(file.c_str(), nullptr, 1, path) == 1;
    }
    if (!found) return file_error_report(601, file.c_str());
    path_make_absolute_sized(path, sizeof path);

    void *handle = dlopen(path, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        out_text(why ? why : "");
        out_newline();
        std::string m = std::string("Could not load plugin: ") + path;
        return err_line(m.c_str(), 9999);
    }
    dlerror();
    auto init = reinterpret_cast<PgInit>(dlsym(handle, "pginit"));
    if (!init || dlerror()) {
        dlclose(handle);
        return 9998;
    }
    fill_table(KELVO_PLUGIN_MAJOR_MAX, 0);
    int32_t answer = init(&host_table);
    int major = static_cast<int16_t>(answer & 0xffff);
    int minor = static_cast<int16_t>((static_cast<uint32_t>(answer) >> 16) & 0xffff);
    if (major < 1 || major > KELVO_PLUGIN_MAJOR_MAX) {
        dlclose(handle);
        return version_refused(major, minor);
    }
    auto *rec = static_cast<PluginProgram *>(
        pool_create(name, POOL_PLUGIN, 0, static_cast<int32_t>(sizeof(PluginProgram))));
    if (!rec) {
        dlclose(handle);
        return 950;
    }
    std::memset(rec, 0, sizeof *rec);
    rec->handle = handle;
    rec->major = static_cast<int16_t>(major);
    rec->minor = static_cast<int16_t>(minor);
    rec->result_class = static_cast<uint8_t>(result_class ? result_class : 1);
    str_copy_bounded(rec->path, path, sizeof rec->path);
    if (std::strcmp(owner, name) != 0) str_copy_bounded(rec->owner, owner, sizeof rec->owner);
    return 0;
}

void plugin_release(void *program) {
    auto *rec = static_cast<PluginProgram *>(program);
    if (rec && rec->handle) {
        dlclose(rec->handle);
        rec->handle = nullptr;
    }
}

int plugin_invoke(void *program, int how, int argc, char **argv) {
    auto *rec = static_cast<PluginProgram *>(program);
    if (rec->major < 1 || rec->major > KELVO_PLUGIN_MAJOR_MAX)
        return version_refused(rec->major, rec->minor);
    if (!rec->handle) return 9999;
    std::string symbol = how == PLUGIN_ENTRY ? "kelvo_entry"
                         : how == PLUGIN_CALL ? "kelvo_call"
                                              : tok_get(&cmd_tok, tok_delims);
    dlerror();
    void *sym = symbol.empty() ? nullptr : dlsym(rec->handle, symbol.c_str());
    if (!sym || dlerror()) return 9998;
    call_major = rec->major;
    fill_table(rec->major, rec->minor);
    out_class = OUT_TEXT;
    out_apply_class();
    // The matrices a plug-in names are the user's plain matrices.
    matrix_namespace = MATNS_PLAIN;
    if (how == PLUGIN_CALL) return reinterpret_cast<PgCall>(sym)(argc, argv);
    return reinterpret_cast<PgEntry>(sym)();
}

namespace {

// The top-level comma that starts the arguments, or null.
char *args_comma(char *p) {
    int depth = 0;
    for (; *p; p++) {
        if (*p == '"') {
            bool open = false;
            p = skip_dquoted(p, &open) - 1;
            if (open) return nullptr;
        } else if (*p == '(' || *p == '[') {
            depth++;
        } else if ((*p == ')' || *p == ']') && depth > 0) {
            depth--;
        } else if (*p == ',' && depth == 0) {
            return p;
        }
    }
    return nullptr;
}

void *find_plugin(const char *name) {
    void *p = program_find(name, cur_owner, 2);
    return p && pool_entry(p)->kind == POOL_PLUGIN ? p : nullptr;
}

int plugin_call() {
    std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty()) return error(199);
    void *prog = find_plugin(name.c_str());
    if (!prog) return err_not_found(name.c_str());

    std::vector<std::string> words;
    if (char *comma = args_comma(tok_rest(&cmd_tok))) {
        Tokenizer t;
        tok_init(&t, comma + 1);
        for (;;) {
            std::string w = tok_get(&t, " ");
            if (w.empty()) break;
            if (w.front() == '"') w.erase(0, 1);
            if (words.size() >= static_cast<size_t>(PLUGIN_ARGS_MAX))
                return err_line("options too long", 1003);
            words.push_back(w);
        }
        *comma = '\0';
    }
    ParseRecord *rec = &cmd_parse;
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->vl_existing = 1;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;

    call_vars.clear();
    call_has_list = rec->has_varlist != 0;
    for (int i = 0; call_has_list && i < rec->nvars; i++) call_vars.push_back(rec->vl_vr[i]);
    call_has_if = rec->has_if != 0;
    call_in_first = rec->has_in ? rec->in_first : 1;
    call_in_last = rec->has_in ? rec->in_last : cur_N;
    auto reset = on_scope_exit([] {
        call_vars.clear();
        call_has_list = call_has_if = false;
    });

    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return plugin_invoke(prog, PLUGIN_CALL, static_cast<int>(words.size()), argv.data());
}

int plugin_xeq() {
    std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty()) return error(199);
    void *prog = find_plugin(name.c_str());
    if (!prog) return err_not_found(name.c_str());
    call_has_list = call_has_if = false;
    call_in_first = 1;
    call_in_last = cur_N;
    return plugin_invoke(prog, PLUGIN_XEQ, 0, nullptr);
}

}  // namespace

int plugin_cmd(int) {
    std::string w = tok_get(&cmd_tok, tok_delims);
    if (w == "call") return plugin_call();
    if (w == "xeq") return plugin_xeq();
    return error(198);
}
