#include "engine/data/dsasys_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_history.h"
#include "engine/data/dsa_memory.h"
#include "engine/data/dsa_shrink.h"
#include "engine/data/dsa_store.h"
#include "engine/data/fsa_map.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/output/int_text.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"

namespace {

constexpr uint32_t NMAX_LIMIT = 2147483621u;
constexpr char kDelims[] = " \\\"'`@~:;,<>/?!|#$%^&*()-+=[]{}";

void line(const std::string &s) {
    out_text(s.c_str());
    out_newline();
}

std::string u(uint32_t v) { return std::to_string(v); }
std::string d(int v) { return std::to_string(v); }
std::string commas(long long v) {
    char buf[96];
    return int_text_commas(buf, 0, static_cast<int>(v));
}
std::string trimmed(const char *fmt, double x) {
    std::string s = format_number(fmt, x);
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

void post(const char *name, double v) { rresult_set_scalar(name, v, 0); }

void tune_report(const DsaStore *s) {
    line("  tune:");
    line("    memory_min=" + u(s->memory_min) + "  memory_min_S=" + d(static_cast<int>(s->memory_min_S)));
    line("    memory_max=" + u(dsa_max_memory) + "  memory_max_S=" + d(static_cast<int>(s->memory_max_S)));
    line("       K_max=" + u(static_cast<uint32_t>(s->K_max)) + "  _N_max=" + commas(s->N_max));
    line("    niceness=" + d(s->niceness) + "  waitsecs=" + trimmed("%20.0gc", s->waitsecs));
    line("    up_trigger=" + d(s->pfull_up_trigger) + "%  up_target=" + d(s->pfull_up_target) +
         "%  dn_target=" + d(s->pfull_dn_target) + "%");
    line("    seg_size_min=" + u(s->segsize_min) + "  suggested=" + u(s->segsize_suggested) +
         "  preallocate=" + d(s->preallocate));
    line("    width_max=" + u(s->width_max) + "  suggested=" + u(s->width_suggested) +
         "  free_big=" + u(s->width_free_big));
    post("N_max", static_cast<uint32_t>(s->N_max));
    post("K_max", static_cast<uint32_t>(s->K_max));
    post("niceness", s->niceness);
    post("waitsecs", s->waitsecs);
}

void table_report(const DsaStore *s) {
    line("  table:");
    line("    var min=" + u(s->vartab_min) + "  init=" + u(s->vartab_init) + "  max=" + u(s->vartab_max) +
         "  incr_amt=" + u(s->vartab_incr_amt) + "  decr_thresh=" + u(s->vartab_decr_threshold));
    line("        off n=" + u(s->K) + "  na=" + u(s->off_alloc));
    line("        typ n=" + u(s->K) + "  na=" + u(s->typ_alloc));
    line("        nam n=" + u(s->K) + "  na=" + u(s->nam.alloc) + "  elsize=" + d(s->nam.elsize));
    line("        fmt n=" + u(s->K) + "  na=" + u(s->fmt.alloc) + "  elsize=" + d(s->fmt.elsize));
    line("        lbl n=" + u(s->K) + "  na=" + u(s->lbl.alloc) + "  elsize=" + d(s->lbl.elsize));
    line("        srt n=" + u(s->K + 1) + "  na=" + u(s->srt_alloc));
    line("    seg min=" + u(s->segtab_min) + "  init=" + u(s->segtab_init) + "  max=" + u(s->segtab_max) +
         "  incr_amt=" + u(s->segtab_incr_amt) + "  decr_thresh=" + u(s->segtab_decr_threshold));
    line("            S=" + u(s->S) + "  na=" + u(s->seg_alloc));
}

void data_report(const DsaStore *s) {
    line("  data:");
    line("    _N_=" + commas(s->No) + "  K=" + u(s->K) + "  lrec=" + u(s->lrec));
    line("    width=" + u(s->lwidth) + "  n_per_S=" + commas(s->ln_per_S));
    const double used = s->ln_per_S ? static_cast<double>(s->No) / s->ln_per_S : 0.0;
    line("    S=" + u(s->S) + "  (S_used=" + std::string(format_number("%9.2f", used)) +
         ")  segment_size=" + u(s->segment_size));
    post("segment_size", s->segment_size);
    post("memory_max", dsa_max_memory);
    post("S", s->S);
    post("width", s->lwidth);
    post("lrec", s->lrec);
    post("n_per_seg", s->ln_per_S);
    post("_N_", s->No);
    post("n_repart_wide", static_cast<uint32_t>(s->n_repart_wider_s));
    post("n_repart_long", static_cast<uint32_t>(s->n_repart_longer_s));
    post("n_repart", static_cast<uint32_t>(s->n_repart_wider_s) + static_cast<uint32_t>(s->n_repart_longer_s));
    line("    fsa blocks=" + u(s->fsa.block));
    post("fsa_blocks", s->fsa.block);
}

void downsize_report(const DsaStore *s) {
    out_text("  downsize:");
    out_newline();
    std::string t = "    pending=" + d(s->downsize_pending);
    if (s->downsize_pending) {
        TimeStamp now;
        timestamp_take(&now, false);
        t += "  secs=" + trimmed("%20.0gc", timestamp_elapsed(s->downsize_since, now));
    }
    line(t);
}

int syntax() {
    static const char *const kLines[] = {
        "Syntax:", "    _dsasys query   [ tune | table | data ]", "    _dsasys history [ detail ]",
        "    _dsasys fsa", "     (no _dsasys fsaswitch this compile)", "    _dsasys fsarebuild",
        "    _dsasys fsaspeed <rpt>", "", "    _dsasys downsize", "", "    _dsasys S #",
        "    _dsasys width #", "    _dsasys memory_max #", "    _dsays probe", "    _dsasys niceness #",
        "    _dsasys Kmax #", "    _dsasys Nmax #", "", "    _dsasys restart [#_segment_size]"};
    out_class = OUT_TEXT;
    out_newline();
    for (const char *l : kLines) line(l);
    return 198;
}

// A message in the error class and 198 without a standard message.
int refuse(const char *text) {
    out_error(text);
    out_newline();
    return 198;
}

// The next word as an integer; false when missing or malformed.
bool number(int *n) {
    const char *w = tok_get(&cmd_tok, kDelims);
    return *w && text_to_int(w, n) == 0;
}

}  // namespace

int dsasys_cmd(int) {
    rresult_clear();
    DsaStore *s = dsa_current;
    if (!s) return error(198);
    const std::string word = tok_get(&cmd_tok, kDelims);
    const char *w = word.c_str();
    out_class = OUT_TEXT;
    int n = 0;
    if (abbrev_match(w, "downsize", 1)) return dsa_downsize(s);
    if (abbrev_match(w, "history", 1)) {
        const std::string arg = tok_get(&cmd_tok, kDelims);
        if (arg == "clear") {
            dsa_hist_reset(s);
            return 0;
        }
        dsa_hist_print(s, arg == "detail", true);
        return out_break;
    }
    if (abbrev_match(w, "Kmax", 4)) {
        if (!number(&n)) return error(198);
        s->K_max = n;
        return 0;
    }
    if (abbrev_match(w, "memory_max", 4)) {
        if (!number(&n)) return error(198);
        return dsa_set_max_memory(s, static_cast<uint32_t>(n));
    }
    if (abbrev_match(w, "Nmax", 4)) {
        if (!number(&n)) return error(198);
        if (s->K != 0 || s->No != 0) return error(4);
        const uint32_t v = static_cast<uint32_t>(n);
        if (v == 0 || v > NMAX_LIMIT) return error(198);
        s->N_max = static_cast<int>(v);
        return 0;
    }
    if (abbrev_match(w, "niceness", 4)) {
        if (!number(&n)) return error(198);
        return dsa_set_niceness(s, n);
    }
    if (abbrev_match(w, "probe", 5)) {
        const uint32_t got = dsa_probe_S(s);
        out_class = OUT_TEXT;
        line(u(got));
        post("segment_size", s->segment_size);
        post("S_max", got);
        return 0;
    }
    if (abbrev_match(w, "query", 1)) {
        const std::string part = tok_get(&cmd_tok, kDelims);
        const char *p = part.c_str();
        if (part.empty()) {
            tune_report(s);
            table_report(s);
            data_report(s);
            downsize_report(s);
        } else if (abbrev_match(p, "data", 2)) data_report(s);
        else if (abbrev_match(p, "down", 2)) downsize_report(s);
        else if (abbrev_match(p, "table", 2)) table_report(s);
        else if (abbrev_match(p, "tune", 2)) tune_report(s);
        else return error(198);
        return out_break;
    }
    if (abbrev_match(w, "restart", 3)) {
        const std::string arg = tok_get(&cmd_tok, kDelims);
        const bool given = !arg.empty();
        if (given && text_to_int(arg.c_str(), &n) != 0) return error(198);
        const uint32_t former = s->segsize_suggested;
        dsa_shutdown(s);
        if (given) dsa_tune_set_uint(s, &DsaStore::segsize_suggested, static_cast<uint32_t>(n));
        int rc = dsa_restart(s);
        if (rc == 0) return 0;
        out_class = OUT_ERROR;
        if (given) {
            dsa_tune_set_uint(s, &DsaStore::segsize_suggested, former);
            out_text(dsa_restart(s) == 0 ? "(restarted with original value)" : "COULD NOT RESTART!");
        } else {
            out_text("COULD NOT RESTART!");
        }
        out_newline();
        return rc;
    }
    if (abbrev_match(w, "S", 1)) {
        if (!number(&n)) return error(198);
        if (n == 0) return refuse("_dsasys: S=0 not allowed");
        const uint32_t per = s->segment_size / (s->lrec > 0 ? s->lrec : 1);
        const uint32_t need = s->No > 0 ? s->No : 1;
        if (static_cast<uint64_t>(static_cast<uint32_t>(n)) * per < need)
            return refuse("_dsasys: data will not fit");
        int rc = dsa_set_S(s, n);
        fsa_update(s);
        return rc;
    }
    if (abbrev_match(w, "width", 5)) {
        if (!number(&n)) return error(198);
        const uint32_t wv = static_cast<uint32_t>(n);
        if (wv == 0 || wv > s->segment_size) return refuse("_dsasys: width out of range");
        const uint32_t need = s->No > 0 ? s->No : 1;
        if (wv < (s->lrec > 0 ? s->lrec : 1) || static_cast<uint64_t>(s->segment_size / wv) * s->S < need)
            return refuse("_dsasys: data will not fit");
        int rc = dsa_set_width(s, wv);
        fsa_update(s);
        return rc;
    }
    return syntax();
}
