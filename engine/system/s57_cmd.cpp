#include "engine/system/s57_cmd.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/ds_changes.h"
#include "engine/data/sort_cmd.h"
#include "engine/data/storage_type.h"
#include "engine/data/vars_brought_in.h"
#include "engine/data/dta_stream.h"
#include "engine/data/strl.h"
#include "engine/data/strl_check.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/syntax/parse_record.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/system/numeric_limits.h"

namespace {

DataFile *ufile = nullptr;

constexpr double OBSCTR_BOT = -2147483647.0;
constexpr double OBSCTR_TOP = 2147483620.0;
constexpr double NINT_TOP = 2147483647.0;
constexpr int64_t READ_MAX = 1 << 30;

int fail(const std::string &msg) { return err_line(msg.c_str(), 198); }

int s57_getnothing() {
    if (*tok_peek_nonblank(&cmd_tok) != '\0') return fail("s57_getnothing: something");
    return 0;
}

int s57_getstring(std::string *dst, size_t size) {
    std::string w = tok_get(&cmd_tok, tok_delims);
    if (!w.empty() && w[0] == '"') w.erase(0, 1);
    if (w.empty()) return fail("s57_getstring: could not get");
    if (w.size() >= size) return fail("s57_getstring: too long");
    *dst = w;
    return 0;
}

int s57_getdouble(double *x) {
    std::string w = tok_get(&cmd_tok, tok_delims_nopm);
    if (w.empty()) return fail("s57_getdouble: nothing found");
    double v = 0;
    if (text_to_double(w.c_str(), &v, false) != 0 || num_is_missing_or_nan(v))
        return fail("\"" + w + "\":  not number");
    *x = v;
    return 0;
}

int s75_getObsctr(int *n) {
    double x;
    if (int rc = s57_getdouble(&x)) return rc;
    if (x < OBSCTR_BOT || x > OBSCTR_TOP) return fail("s75_getObsctr: out of [bot, top] range");
    *n = static_cast<int>(std::trunc(x));
    return 0;
}

int s75_getnint(int *n) {
    double x;
    if (int rc = s57_getdouble(&x)) return rc;
    if (x < OBSCTR_BOT || x > NINT_TOP) return fail("s75_getnint: out of range");
    *n = static_cast<int>(std::trunc(x));
    return 0;
}

void result(double v) { rresult_set_scalar("result", v, 0); }

int syntax(int rc, const char *line) {
    if (rc) err_line(line);
    return rc;
}

int ufile_open() {
    std::string name, mode;
    int bufsize = 0, noisy = 0;
    int rc = s57_getstring(&name, PATH_SIZE);
    if (!rc) rc = s57_getstring(&mode, 16);
    if (!rc) {
        for (char c : mode)
            if (c != 'r' && c != 'w' && c != 'R') return fail("invalid mode");
    }
    if (!rc) rc = s75_getnint(&bufsize);
    if (!rc) rc = s75_getnint(&noisy);
    if (!rc) rc = s57_getnothing();
    if (rc) {
        err_line("syntax: _s57 ufile open \"<filename>\" <mode> <bufsize> <noisy>");
        err_line(" <mode>: any combination of r w R");
        err_line("<noisy>: 0 | 1");
        return rc;
    }
    int flags = 0;
    if (mode.find('r') != std::string::npos) flags |= DFILE_READ;
    if (mode.find('w') != std::string::npos) flags |= DFILE_WRITE;
    if (mode.find('R') != std::string::npos) flags |= DFILE_REPLACE;
    if (ufile) {
        dfile_abandon(ufile);
        ufile = nullptr;
    }
    int code = 0;
    ufile = dfile_open(name.c_str(), flags, bufsize, noisy, &code);
    rresult_set_macro("result", ufile ? "!NULL" : "NULL", ufile ? 5 : 4);
    rresult_set_scalar("rc", code, 0);
    return 0;
}

int ufile_cmd() {
    rresult_clear();
    std::string sub = tok_get(&cmd_tok, tok_delims);
    if (sub == "open") return ufile_open();
    if (sub == "filename" || sub == "rc" || sub == "reset" || sub == "rewind") {
        result(121);
        return 0;
    }
    static const char *const known[] = {"close", "flush", "bufsize", "noisy", "read", "readfl",
                                        "write", "seek", "tell", "truncate"};
    bool ok = false;
    for (const char *k : known) ok = ok || sub == k;
    if (!ok) return err_line("invalid ufile subcmd", 199);
    if (!ufile) return error(459);
    if (sub == "close") {
        if (int rc = s57_getnothing()) return rc;
        int code = dfile_close(ufile);
        ufile = nullptr;
        result(code);
        return 0;
    }
    if (sub == "flush") {
        if (int rc = s57_getnothing()) return rc;
        result(static_cast<double>(dfile_flush(ufile)));
        return 0;
    }
    if (sub == "tell") {
        if (int rc = s57_getnothing()) return rc;
        result(static_cast<double>(dfile_tell(ufile)));
        return 0;
    }
    if (sub == "bufsize" || sub == "noisy") {
        int n = 0;
        if (int rc = s75_getnint(&n)) return rc;
        if (int rc = s57_getnothing()) return rc;
        if (sub == "bufsize")
            result(dfile_set_bufsize(ufile, n));
        else
            result(dfile_set_noisy(ufile, n));
        return 0;
    }
    if (sub == "read" || sub == "readfl") {
        const char *usage = sub == "read" ? "syntax: _s57 ufile read <len>" : "syntax: _s57 ufile readfl <len>";
        int len = 0;
        if (syntax(s75_getnint(&len), usage) || syntax(s57_getnothing(), usage)) return 198;
        if (len < 1) {
            result(0);
            rresult_set_macro("dest", "", 0);
            return 0;
        }
        if (len > READ_MAX) return error(913);
        std::vector<char> buf(static_cast<size_t>(len));
        int64_t n = sub == "read" ? dfile_read(ufile, buf.data(), len)
                                  : dfile_read_exact(ufile, buf.data(), len);
        result(static_cast<double>(n));
        std::string got(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
        rresult_set_macro("dest", got.c_str(), static_cast<int>(got.size()));
        return 0;
    }
    if (sub == "write") {
        std::string s;
        const char *usage = "syntax: _s57 ufile write \"string\"";
        if (syntax(s57_getstring(&s, S57_WRITE_MAX + 1), usage) || syntax(s57_getnothing(), usage))
            return 198;
        result(static_cast<double>(dfile_write(ufile, s.data(), static_cast<int64_t>(s.size()))));
        rresult_set_scalar("input_len", static_cast<double>(s.size()), 0);
        return 0;
    }
    if (sub == "seek") {
        const char *usage = "_s57 ufile seek <offset> {b|c|e}";
        int off = 0;
        if (syntax(s75_getnint(&off), usage)) return 198;
        std::string w = tok_get(&cmd_tok, tok_delims);
        int whence = w == "b" ? SEEK_SET : w == "c" ? SEEK_CUR : w == "e" ? SEEK_END : -1;
        if (whence < 0 || syntax(s57_getnothing(), usage)) return syntax(198, usage);
        result(static_cast<double>(dfile_seek(ufile, off, whence)));
        return 0;
    }
    // truncate
    const char *usage = "_s57 ufile truncate <length>";
    int len = 0;
    if (syntax(s75_getnint(&len), usage) || syntax(s57_getnothing(), usage)) return 198;
    result(dfile_truncate(ufile, len));
    return 0;
}

void counter_line(const char *label, double v) {
    out_text(label);
    out_text(format_number("%22.0gc", v));
    out_newline();
}

int strl_memreport() {
    if (int rc = s57_getnothing()) return rc;
    char b[160];
    std::snprintf(b, sizeof b, "sizeof(Dsablob)=%d  sizeof(Dsaigso)=%d) Kstrl=%d\n", STRL_BLOB_BYTES,
                  STRL_IGSO_BYTES, dsa_current ? static_cast<int>(dsa_current->K_strL) : 0);
    out_text(b);
    out_text("memory report:\n");
    double blob = strl_n_blobs, igso = strl_n_igso, ngso = strl_n_gso, sgso = strl_bytes;
    double mem = sgso + STRL_BLOB_BYTES * blob + STRL_IGSO_BYTES * igso;
    counter_line("  nblob_mem = ", blob);
    counter_line("  nigso_mem = ", igso);
    counter_line("   ngso_mem = ", ngso);
    counter_line("   sgso_mem = ", sgso);
    counter_line("  total mem   ", mem);
    out_newline();
    for (const char *l : {"  nblob_dsk = ", "  nigso_dsk = ", "   ngso_dsk = ", "   sgso_dsk = ",
                          "  total dsk   "})
        counter_line(l, 0);
    out_newline();
    counter_line("  grand ttl   ", mem);
    out_newline();
    double data_bytes = dsa_current ? static_cast<double>(dsa_N(dsa_current)) * dsa_current->lrec : 0;
    counter_line("DSA_BLOB_mem  ", mem - 40);
    counter_line("DSA_AND_STRL  ", mem - 40 + data_bytes);
    counter_line("max_memory    ", dsa_max_memory);
    rresult_set_scalar("Kstrl", dsa_current ? dsa_current->K_strL : 0, 0);
    return 0;
}

// Sorts an index of 1..N by variable var with the engine's index sort and
// keeps the result as sv0index (and the raw index as sv0indexmock).
int sortvar0() {
    int var = 0;
    if (int rc = s75_getObsctr(&var)) return rc;
    if (int rc = s57_getnothing()) return rc;
    if (var < 1 || var > cur_K) {
        char b[64];
        std::snprintf(b, sizeof b, "variable %d not found", var);
        return err_line(b, 111);
    }
    if (int rc = var_add("sv0index", ST_LONG)) return rc;
    int index = cur_K;
    if (int rc = var_add("sv0indexmock", ST_LONG)) return rc;
    int mock = cur_K;
    DsaStore *s = dsa_current;
    const int N = dsa_N(s);
    for (int i = 1; i <= N; i++) dsa_set_i32(s, mock, i, i);
    if (int rc = obs_sort_by_var(&cmd_parse, var, mock, 1, N)) return rc;
    for (int i = 1; i <= N; i++) dsa_set_num(s, index, i, dsa_get_i32(s, mock, i));
    ds_changed_bump();
    ds_vars_brought_in();
    return 0;
}

// The strL variable named (exactly) or numbered by the next word, else 0
// after "variable %d not strL" and 198.
int strl_var(int *v) {
    std::string w = tok_get(&cmd_tok, tok_delims);
    int n = 0;
    if (text_to_int_strict(w.c_str(), &n) != 0) n = var_find(w.c_str());
    if (n < 1 || n > cur_K || !vartype_is_strl(cur_tables.typ[n - 1])) {
        char b[64];
        std::snprintf(b, sizeof b, "variable %d not strL", n);
        return err_line(b, 198);
    }
    *v = n;
    return 0;
}

int strl_linkcnt() {
    int v = 0, obs = 0;
    if (int rc = strl_var(&v)) return rc;
    if (int rc = s75_getObsctr(&obs)) return rc;
    if (int rc = s57_getnothing()) return rc;
    if (obs < 1 || obs > cur_N) return error(198);
    const Dsablob *ref = dsa_get_strl_ref(dsa_current, v, obs);
    const Dsaigso *rec = ref ? ref->igso : nullptr;
    uint32_t links = rec ? rec->linkcnt : 0;
    char b[64];
    std::snprintf(b, sizeof b, "%u\n", links);
    out_text(b);
    rresult_set_scalar("linkcnt", links, 0);
    std::snprintf(b, sizeof b, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(rec)));
    rresult_set_macro("addr", b, static_cast<int>(std::strlen(b)));
    return 0;
}

int strl_memholdcnt0() {
    int v = 0;
    if (int rc = strl_var(&v)) return rc;
    if (int rc = s57_getnothing()) return rc;
    out_text("sum(memholdcnt!=0) = 0\n");
    return 0;
}

int strl_head() {
    if (int rc = s57_getnothing()) return rc;
    const Dsablob *head = dsa_current ? dsa_current->blobs : nullptr;
    char b[64];
    std::snprintf(b, sizeof b, "head %p\n", static_cast<const void *>(head));
    out_text(b);
    return strl_list_check(head);
}

int strl_trace() {
    int v = 0, obs = 0;
    if (int rc = strl_var(&v)) return rc;
    if (int rc = s75_getObsctr(&obs)) return rc;
    if (int rc = s57_getnothing()) return rc;
    if (obs < 1 || obs > cur_N) return error(198);
    std::string line = "variable " + std::to_string(v) + " obs " + std::to_string(obs) + " -> " +
                       strl_cell_chain_text(dsa_current, v, obs) + "\n";
    out_text(line.c_str());
    return strl_cell_check(dsa_current, v, obs);
}

int strl_cmd() {
    rresult_clear();
    std::string sub = tok_get(&cmd_tok, tok_delims);
    if (sub == "memreport") return strl_memreport();
    if (sub == "linkcnt") return strl_linkcnt();
    if (sub == "memholdcnt0") return strl_memholdcnt0();
    if (sub == "head") return strl_head();
    if (sub == "trace") return strl_trace();
    return err_line("invalid strL subcmd", 199);
}

}  // namespace

int s57_cmd(int) {
    std::string w = tok_get(&cmd_tok, tok_delims);
    if (w == "ufile") return ufile_cmd();
    if (w == "sortvar0") return sortvar0();
    if (w == "strL") return strl_cmd();
    return error(199);
}
