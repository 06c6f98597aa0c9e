#include "engine/stats/tab_oneway.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/strcell_text.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/output/format_width.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/stats/tab_blocks.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int ONEWAY_MAX_VALUES = 500;
constexpr int STUB_MIN = 12;
constexpr int STUB_MAX = 40;
constexpr int PLOT_WIDTH = 65;
constexpr int NAME_BUF = 130;
constexpr int GEN_LABEL_BYTES = 320;

struct Options {
    bool plot, label, missing, freq, sort;
    char gen[NAME_BUF], cgen[NAME_BUF];
    char matcell[NAME_BUF], matrow[NAME_BUF];
    int subpop;
};

int read_options(Options *o) {
    ParseRecord *rec = &cmd_parse;
    Tokenizer *tok = &cmd_tok;
    o->plot = opt_switch(tok, rec, "plot", 1, 0);
    o->label = opt_switch(tok, rec, "label", 1, 1);
    o->missing = opt_switch(tok, rec, "missing", 1, 0);
    o->freq = opt_switch(tok, rec, "freq", 1, 1);
    o->sort = opt_switch(tok, rec, "sort", 4, 0);
    opt_text(tok, rec, "generate", 1, o->gen, NAME_BUF);
    opt_text(tok, rec, "cgen", 2, o->cgen, NAME_BUF);
    int32_t sp[2] = {0, 0};
    o->subpop = opt_varlist(tok, rec, "subpop", 3, sp, 1) > 0 ? sp[0] : 0;
    opt_text(tok, rec, "matcell", 7, o->matcell, NAME_BUF);
    // Values of a string variable cannot go in a matrix: left unread, the
    // option is then refused by the leftover check.
    if (!vartype_is_string(cur_tables.typ[rec->vl_vr[0] - 1])) opt_text(tok, rec, "matrow", 6, o->matrow, NAME_BUF);
    if (int rc = opt_check_leftover(tok, rec)) return rc;
    for (const char *n : {o->matcell, o->matrow})
        if (n[0])
            if (int rc = name_check_nospace(n, true)) return rc;
    for (const char *n : {o->gen, o->cgen}) {
        if (!n[0]) continue;
        if (by_state) return error(190);
        if (int rc = name_check(n, true)) return rc;
    }
    return 0;
}

// Variable label of an indicator: name==value.
std::string indicator_label(const char *name, const TabValues &vals, int k, const ValueLabel *vl) {
    std::string t = std::string(name) + "==";
    if (vals.is_string) return t + vals.strs[static_cast<size_t>(k)];
    const double x = vals.nums[static_cast<size_t>(k)];
    char buf[FMT_RESULT_MAX + 1];
    if (x == system_missing) return t + "      .";
    if (vl && vlab_value_text(vl, x, buf, -1, sizeof buf)) return t + buf;
    return t + format_number_to(buf, "%11.4f", x);
}

int make_indicators(const Options &o, const TabValues &vals, const std::vector<int> &order,
                    const ValueLabel *vl) {
    ParseRecord *rec = &cmd_parse;
    DsaStore *s = dsa_current;
    const int r = vals.size();
    const int first_new = cur_K + 1;
    const char *vname = dsa_var_name(s, vals.var);
    const std::string var_name(vname);
    if (o.gen[0]) {
        for (int k = 1; k <= r; ++k) {
            char name[NAME_BUF + 12];
            std::snprintf(name, sizeof name, "%s%d", o.gen, k);
            if (int rc = var_add(name, ST_BYTE)) return rc;
            std::string label = indicator_label(var_name.c_str(), vals, order[static_cast<size_t>(k - 1)], vl);
            if (label.size() > GEN_LABEL_BYTES) label.resize(GEN_LABEL_BYTES);
            int truncated = 0;
            var_label_set(cur_K, label.c_str(), &truncated);
        }
        ds_changed_bump();
    }
    int cvar = 0;
    if (o.cgen[0]) {
        if (int rc = var_add(o.cgen, ST_INT)) return rc;
        cvar = cur_K;
        if (o.cgen[0] != '_') ds_changed_bump();
    }
    scratch_var_floor = cur_K;
    std::vector<int> row_of(static_cast<size_t>(r));
    for (int k = 0; k < r; ++k) row_of[static_cast<size_t>(order[static_cast<size_t>(k)])] = k + 1;
    TabValues look = vals;
    const int gen_first = o.gen[0] ? first_new : 0;
    for (int i = 1; i <= cur_N; ++i) {
        double w = 0;
        bool use = i >= rec->in_first && i <= rec->in_last;
        if (use) {
            const int rc = tab_obs_weight(o.missing, i, &w);
            if (rc > 0) return rc;
            use = rc == 0 && w > 0;
        }
        const int k = use ? look.index_of(i) : -1;
        const int row = k >= 0 && k < r ? row_of[static_cast<size_t>(k)] : 0;
        if (gen_first)
            for (int j = 1; j <= r; ++j)
                dsa_set_num(s, gen_first + j - 1, i, row ? (row == j ? 1 : 0) : system_missing);
        if (cvar) dsa_set_num(s, cvar, i, row ? row : system_missing);
    }
    return 0;
}

}  // namespace

int tab_oneway(int *post_flag) {
    ParseRecord *rec = &cmd_parse;
    Options o{};
    if (int rc = read_options(&o)) return rc;
    DsaStore *s = dsa_current;
    const int var = rec->vl_vr[0];
    TabValues vals;
    vals.init(var, ONEWAY_MAX_VALUES);
    std::vector<double> freq;
    int count = 0;
    int strl_width = 0;
    const bool strl = vartype_is_strl(cur_tables.typ[var - 1]);
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    for (int i = rec->in_first; i <= last; ++i) {
        double w = 0;
        const int rc = tab_obs_weight(o.missing, i, &w);
        if (rc < 0) continue;
        if (rc > 0) return rc;
        const int k = vals.index_of(i);
        if (k < 0) return -k;
        if (strl) strl_width = std::max(strl_width, std::min(static_cast<int>(vals.strs[static_cast<size_t>(k)].size()) + 1, STUB_MAX));
        if (static_cast<int>(freq.size()) <= k) freq.resize(static_cast<size_t>(k) + 1, 0);
        if (o.subpop && dsa_get_num(s, o.subpop, i) == 0) continue;
        freq[static_cast<size_t>(k)] += w;
        ++count;
    }
    rresult_reset();
    *post_flag = 0;
    const ValueLabel *vl = o.label && !vals.is_string ? vlab_find(dsa_var_vlabel(s, var)) : nullptr;
    rresult_set_scalar("N", 0, 0);
    rresult_set_scalar("r", 0, 0);
    const int r = vals.size();
    if (r == 0) return note_no_observations();
    const OutputState saved = out_state_save();
    if (o.freq) {
        out_newline();
        if (out_break) return 1;
    }
    const std::vector<int> order = o.sort ? vals.order_by_freq(freq) : vals.order_by_value();
    double total = 0;
    for (double f : freq) total += f;
    if (rec->has_weight && rec->weight_kind == WEIGHT_AW && count > 0) {
        for (double &f : freq) f *= count / total;
        total = count;
    }
    const double maxfreq = *std::max_element(freq.begin(), freq.end());
    rresult_replace_scalar("N", total, 0);
    rresult_replace_scalar("r", r, 0);

    if (o.freq && out_quiet_level < QUIET_QUIETLY) {
        char buf[FMT_RESULT_MAX + 1];
        const bool commas = std::strchr(format_number_to(buf, "%13.0gc", total), ',') != nullptr;
        int w;
        if (vals.is_string) w = strl ? strl_width : vartype_width(cur_tables.typ[var - 1]) + 1;
        else w = tab_label_width(var, o.label) + 1;
        if (w < STUB_MIN + 1) w = STUB_MIN;
        if (w > STUB_MAX) w = STUB_MAX;
        char fmt[FMT_SLOT_SIZE];
        fmt_with_width_t("%9.0g", dsa_var_format(s, var), fmt);
        tab_stub_header(var, w, "", 10);
        out_class = OUT_TEXT;
        out_text("      Freq.");
        if (!o.plot) out_text("     Percent        Cum.");
        out_newline();
        auto rule = [&] {
            out_class = OUT_TEXT;
            char t[80];
            if (o.plot) std::snprintf(t, sizeof t, "{hline %d}{c +}{hline 12}{c +}{hline %d}\n", w, PLOT_WIDTH - w);
            else std::snprintf(t, sizeof t, "{hline %d}{c +}{hline 35}\n", w);
            out_tagl(t);
        };
        rule();
        double cum = 0;
        for (int k = 0; k < r; ++k) {
            const int idx = order[static_cast<size_t>(k)];
            const double f = freq[static_cast<size_t>(idx)];
            out_class = OUT_TEXT;
            tab_value_print(vals, idx, fmt, vl, w - 1);
            out_class = OUT_TEXT;
            out_text(" ");
            out_vbar();
            out_class = OUT_RESULT;
            tab_count_print(11, f, commas);
            out_text(" ");
            if (!o.plot) {
                const double pct = count ? f * 100 / total : system_missing;
                cum = count ? cum + pct : system_missing;
                out_text(format_number_to(buf, "%11.2f", pct));
                out_text(" ");
                out_text(format_number_to(buf, "%11.2f", cum));
            } else {
                out_class = OUT_TEXT;
                out_vbar();
                const double n = maxfreq <= PLOT_WIDTH - w ? f : std::floor((PLOT_WIDTH - w) * f / maxfreq + 0.5);
                out_char_repeat('*', static_cast<int>(std::nearbyint(n)));
            }
            out_newline();
            if (out_break) {
                out_state_restore(saved);
                return 1;
            }
        }
        rule();
        out_class = OUT_TEXT;
        out_spaces(w - 6);
        out_text("Total ");
        out_vbar();
        out_class = OUT_RESULT;
        tab_count_print(11, total, commas);
        out_text(" ");
        if (!o.plot && count > 0) out_text(format_number_to(buf, "%11.2f", 100.0));
        out_newline();
        out_state_restore(saved);
    }
    if (o.matcell[0] || o.matrow[0]) {
        std::vector<double> cells(static_cast<size_t>(r)), values(static_cast<size_t>(r));
        for (int k = 0; k < r; ++k) {
            const auto idx = static_cast<size_t>(order[static_cast<size_t>(k)]);
            cells[static_cast<size_t>(k)] = freq[idx];
            if (!vals.is_string) values[static_cast<size_t>(k)] = vals.nums[idx];
        }
        if (o.matcell[0])
            if (int rc = tab_save_matrix(o.matcell, cells.data(), r, 1)) return rc;
        if (o.matrow[0])
            if (int rc = tab_save_matrix(o.matrow, values.data(), r, 1)) return rc;
    }
    if (o.gen[0] || o.cgen[0]) return make_indicators(o, vals, order, vl);
    return 0;
}
