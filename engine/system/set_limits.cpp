// set handlers for the number of observations, the fixed limits, the
// dataset store's memory settings, trace and the debug options.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_memory.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_helpers.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/text_helpers.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/output/number_output.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/prefs_store.h"
#include "engine/system/set_cmd.h"
#include "engine/system/settings.h"

namespace {

constexpr int32_t OBS_MAX = DSA_OBS_MAX;

void error_line(const char *text) {
    out_error(text);
    out_newline();
}

void text_line(const char *tagl) {
    out_class = OUT_TEXT;
    out_tagl(tagl);
    out_newline();
}

// A whole number 0..OBS_MAX written plainly (digits only).
bool obs_text_parse(const char *t, int32_t *out) {
    if (!*t) return false;
    long long v = 0;
    for (const char *p = t; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > OBS_MAX) return false;
    }
    *out = static_cast<int32_t>(v);
    return true;
}

// Memory amounts: a whole number with an optional b, k, m or g.
// An amount in bytes; with saturate, a whole amount beyond 32 bits gives
// UINT32_MAX so that the store can refuse it with its own message.
bool memory_amount(const char *t, uint32_t *out, bool saturate = false) {
    char *end = nullptr;
    if (*t < '0' || *t > '9') return false;
    double v = std::strtod(t, &end);
    double mult = 1;
    if (*end == 'b' || *end == 'B') end++;
    else if (*end == 'k' || *end == 'K') mult = 1024.0, end++;
    else if (*end == 'm' || *end == 'M') mult = 1048576.0, end++;
    else if (*end == 'g' || *end == 'G') mult = 1073741824.0, end++;
    if (*end != '\0') return false;
    v *= mult;
    if (v != std::floor(v)) return false;
    if (v > 4294967295.0) {
        if (!saturate || !std::isfinite(v)) return false;
        v = 4294967295.0;
    }
    *out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

int set_obs() {
    std::string t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t.empty()) return error(198);
    int32_t n;
    if (!obs_text_parse(t.c_str(), &n)) {
        error_line(("'" + t + "' invalid").c_str());
        out_class = OUT_ERROR;
        out_tagl("{p 4 4 2}");
        out_newline();
        out_tagl("It is not an integer or its");
        out_newline();
        out_tagl("value is too large.");
        out_newline();
        out_tagl("{p_end}");
        out_newline();
        return 198;
    }
    int rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    DsaStore *s = dsa_current;
    if (!s) return error(198);
    const int old_n = cur_N;
    uint32_t cap = dsa_obs_capacity(s, false);
    // The capacity counts rows, the scratch row among them.
    int32_t hi = cap == 0 ? 0 : static_cast<int32_t>(std::min<uint32_t>(cap - 1, OBS_MAX));
    if (hi < old_n) hi = old_n;
    rc = check_obs_number(nullptr, n, old_n, hi);
    if (rc != 0) return rc;
    if (n > old_n) {
        rc = dsa_add_obs(s, n - old_n, true);
        if (rc != 0) return rc;
        int e = var_find("(e)");
        if (e > 0)
            for (int i = old_n + 1; i <= n; i++) dsa_set_num(s, e, i, 0);
        // A variable whose last old value is an extended missing value no
        // longer sorts: the sort order is cut at its place.
        if (old_n > 0 && s->srt && s->srt[0] != 0) {
            bool cut = false;
            for (int v = 1; v <= cur_K && !cut; v++) {
                double x = dsa_get_num(s, v, old_n);
                if (!(MissingValue::is_missing(x) && x > system_missing)) continue;
                for (int j = 0; s->srt[j] != 0; j++) {
                    if (s->srt[j] == v) {
                        s->srt[j] = 0;
                        cut = true;
                        break;
                    }
                }
                if (cut) break;
            }
        }
    }
    char a[INT_TEXT_COMMAS_WIDTH_MAX + 1], b[INT_TEXT_COMMAS_WIDTH_MAX + 1];
    int_text_commas(a, 0, old_n);
    int_text_commas(b, 0, n);
    out_class = OUT_TEXT;
    out_tagl("{p}");
    out_newline();
    out_tagl((std::string("number of observations (_N)  was ") + a + ",").c_str());
    out_newline();
    out_tagl((std::string("now ") + b).c_str());
    out_newline();
    out_tagl("{p_end}");
    out_newline();
    if (version_in_force >= 1100) ds_obs_count++;
    ds_change_count++;
    return 0;
}

int set_maxvar() {
    if (cur_K > 0 || cur_N > 0) return error(4);
    // Matrices and Tolva are not built; neither can hold anything yet.
    const char *t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t[0] == '\0') return error(198);
    int v;
    if (text_to_int(t, &v) != 0) return err_found_where_expected(t, 1, "number", 0);
    int rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    out_class = OUT_ERROR;
    const char *lines[] = {"{bf:maxvar} not settable in this version of Kelvo",
                           "{p 4 4 2}",
                           "{bf:maxvar} specifies the maximum number of variables",
                           "allowed in your data; see help {help memory}.",
                           "in this version of Kelvo, {bf:maxvar} is fixed at"};
    for (const char *l : lines) {
        out_tagl(l);
        out_newline();
    }
    out_number("%20.0gc", MAXVAR_DEFAULT);
    out_tagl(".");
    out_newline();
    out_tagl("Versions of Kelvo are available that allow up to");
    out_newline();
    out_tagl("32,767 variables.");
    out_newline();
    out_tagl("{p_end}");
    out_newline();
    return 198;
}

int set_refused(const char *name) {
    // The number of processors is fixed at one in this version.
    std::string m = std::string("{bf:") + name + "} not settable in this version of Kelvo";
    out_class = OUT_ERROR;
    out_tagl(m.c_str());
    out_newline();
    return 198;
}

int set_virtual() {
    uint8_t v;
    int rc = set_read_onoff(&v);
    if (rc != 0) return rc;
    rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    text_line("{bf:set virtual} ignored");
    text_line("{p 4 4 2}");
    text_line("Virtual no longer has meaning in this version of Kelvo.");
    text_line("{p_end}");
    return out_break;
}

// The trace depth is kept relative to trace_base, the nesting depth at which
// trace was last set: moving the base keeps the distance.
int set_trace() {
    int rc = parse_on_off(&cmd_tok, &trace, true);
    if (rc != 0) return rc;
    trace_base = exec_depth;
    return 0;
}

int set_tracedepth() {
    const char *t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t[0] == '\0') return error(198);
    int v;
    if (text_to_int(t, &v) != 0) {
        char msg[TOK_BUF_SIZE + 64];
        std::snprintf(msg, sizeof msg, "'%s' found where %s expected", t, "integer");
        error_line(msg);
        return 198;
    }
    int rc = set_read_rest(false, nullptr);
    if (rc != 0) return rc;
    if (v <= 0) return error(198);
    if (v > TRACEDEPTH_DEFAULT) {
        error_line("-set tracedepth- must be between 1 and 32000");
        return 198;
    }
    tracedepth = v;
    return 0;
}

int set_tracehilite() {
    std::string t = tok_get(&cmd_tok, " \"'`;,<>()=[]{}|");
    if (!t.empty() && t[0] == '"') t.erase(0, 1);
    if (t.size() >= static_cast<size_t>(TRACEHILITE_SIZE)) return error(198);
    ParseRecord *rec = &cmd_parse;
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    int rc = parse_std_syntax(&cmd_tok, rec);
    if (rc != 0) return rc;
    tracehilite_word = opt_switch(&cmd_tok, rec, "word", 4, 0) == 1 ? 1 : 0;
    rc = opt_check_leftover(&cmd_tok, rec);
    if (rc != 0) return rc;
    std::snprintf(tracehilite, sizeof tracehilite, "%s", t.c_str());
    return 0;
}

int set_flag() {
    std::string t = tok_get(&cmd_tok, tok_delims);
    auto list_flags = [] {
        out_class = OUT_TEXT;
        for (int i = 0; i < DEBUG_FLAG_COUNT && !out_break; i++) {
            if (debug_flags[i] == 0) continue;
            char l[32];
            std::snprintf(l, sizeof l, "flag %3d = %3d", i, debug_flags[i]);
            out_text(l);
            out_newline();
        }
        return out_break;
    };
    if (t.empty() || t == "?" || t == "list") {
        if (!t.empty() && tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(198);
        return list_flags();
    }
    if (t == "zap") {
        std::memset(debug_flags, 0, sizeof debug_flags);
        return 0;
    }
    double x;
    if (text_to_double(t.c_str(), &x, false) != 0) return error(198);
    int idx = static_cast<int>(std::lround(x));
    if (idx < 0 || idx >= DEBUG_FLAG_COUNT) return error(198);
    std::string w = tok_get(&cmd_tok, tok_delims);
    if (w.empty() || w == "?" || w == "list") {
        if (!w.empty() && tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(198);
        rresult_clear();
        rresult_set_scalar("flag", debug_flags[idx], 0);
        char l[32];
        std::snprintf(l, sizeof l, "flag %3d = %3d", idx, debug_flags[idx]);
        out_class = OUT_TEXT;
        out_text(l);
        out_newline();
        return 0;
    }
    int v;
    if (w == "on") v = 1;
    else if (w == "off") v = 0;
    else if (text_to_int(w.c_str(), &v) != 0 || v < 0 || v > 255) return error(198);
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(198);
    debug_flags[idx] = static_cast<uint8_t>(v);
    return 0;
}

int set_tol() {
    std::string which = tok_get(&cmd_tok, tok_delims);
    std::string num = tok_get(&cmd_tok, tok_delims_nopm);
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(198);
    double x;
    if (which.empty() || num.empty() || text_to_double(num.c_str(), &x, false) != 0) return error(198);
    switch (which[0]) {
    case '0': tol_0 = x; break;
    case '1': tol_1 = x; break;
    case '2': tol_2 = x; break;
    case 'r': tol_r = static_cast<int>(x); break;
    default: return error(198);
    }
    return 0;
}

// min_memory, max_memory, segmentsize and niceness go to the dataset store;
// `permanently` records them for the next start.
int set_memory_setting(const char *name) {
    std::string t = tok_get(&cmd_tok, tok_delims_nopm);
    if (t.empty()) return err_found_where_expected("", 0, "number", 0);
    const bool nice = std::strcmp(name, "niceness") == 0;
    int nice_v = 0;
    uint32_t bytes = 0;
    if (nice) {
        if (text_to_int(t.c_str(), &nice_v) != 0) return err_found_where_expected(t.c_str(), 0, "number", 0);
    } else if (std::strcmp(name, "max_memory") == 0 && t == ".") {
        bytes = 0;  // no limit
    } else if (!memory_amount(t.c_str(), &bytes, std::strcmp(name, "segmentsize") == 0)) {
        return err_found_where_expected(t.c_str(), 0, "memory amount", 0);
    }
    int perm = 0;
    int rc = set_read_rest(true, &perm);
    if (rc != 0) return rc;
    if (!dsa_current) return error(198);
    if (nice) rc = dsa_set_niceness(dsa_current, nice_v);
    else if (std::strcmp(name, "min_memory") == 0) rc = dsa_set_min_memory(dsa_current, bytes);
    else if (std::strcmp(name, "max_memory") == 0) rc = dsa_set_max_memory(dsa_current, bytes);
    else rc = dsa_set_segmentsize(dsa_current, bytes);
    // The store explains its own refusals.
    if (rc != 0) return rc;
    if (perm) {
        char text[16];
        std::snprintf(text, sizeof text, "%u", nice ? static_cast<unsigned>(nice_v) : bytes);
        pref_set(pref_current, SET_PREF_SECTION, name, text);
        set_note_recorded(name);
    }
    return 0;
}

int query_trace() {
    out_class = OUT_TEXT;
    out_tagl("{hline}");
    out_newline();
    out_text("    Trace (programming debugging) settings");
    out_newline();
    char depth[16];
    std::snprintf(depth, sizeof depth, "%d", tracedepth);
    std::string hil = tracehilite;
    if (tracehilite_word) hil += ", word";
    struct Row {
        const char *name;
        std::string value;
        const char *topic;
    };
    const Row rows[] = {
        {"trace", trace ? "on" : "off", "trace"},
        {"tracedepth", depth, "trace"},
        {"traceexpand", traceexpand ? "on" : "off", "trace"},
        {"tracesep", tracesep ? "on" : "off", "trace"},
        {"traceindent", traceindent ? "on" : "off", "trace"},
        {"tracenumber", tracenumber ? "on" : "off", "trace"},
        {"tracehilite", hil, "tracehilite"},
    };
    for (const Row &r : rows) {
        out_class = OUT_TEXT;
        std::string l = std::string("{col 7}{help ") + r.topic + ":set " + r.name + "}{col 28}";
        out_tagl(l.c_str());
        out_class = OUT_RESULT;
        out_text(r.value.c_str());
        out_newline();
        if (out_break) break;
    }
    return out_break;
}
