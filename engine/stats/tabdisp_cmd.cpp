#include "engine/stats/tabdisp_cmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/frontend.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/strcell_text.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/output/format_width.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/stats/tab_blocks.h"
#include "engine/stats/tabdisp_state.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int TD_POOL = 3000;
constexpr int STR_MAX = 2045;
constexpr int SW_DEFAULT = 9, SW_MIN = 4, SW_MAX = 40;
constexpr int CW_DEFAULT = 10, CW_MIN = 4, CW_MAX = 20;
constexpr int CSEP_DEFAULT = 1, SEP_MIN = 1, SEP_MAX = 10;
constexpr int SCSEP_DEFAULT = 2;
constexpr int FORMAT_WORD_SIZE = FMT_SLOT_SIZE;
constexpr int SMALL_FORMAT_WIDTH = 9;

double z_missing() { return missing_z; }

// Order of classification values: -1, 0, 1.
int compare_values(const TabdispState &st, const TabdispClass &c, int a, int b) {
    if (c.is_str || c.is_strl) {
        const std::string x = strcell_text(c.var, a, STR_MAX), y = strcell_text(c.var, b, STR_MAX);
        if (x == y) return 0;
        if (x.empty()) return 1;
        if (y.empty()) return -1;
        return x < y ? -1 : 1;
    }
    const double x = dsa_get_num(dsa_current, c.var, a), y = dsa_get_num(dsa_current, c.var, b);
    if (x == y) return 0;
    if (!st.dotz) {
        // "." goes after ".a" to ".z".
        if (x == system_missing) return 1;
        if (y == system_missing) return -1;
    }
    return x < y ? -1 : 1;
}

int value_search(const TabdispState &st, const TabdispClass &c, int obs) {
    int lo = 0, hi = c.count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int r = compare_values(st, c, obs, c.values[static_cast<size_t>(mid)]);
        if (r == 0) return mid;
        if (r > 0) lo = mid + 1;
        else hi = mid - 1;
    }
    return -lo - 1;
}

int read_width(const char *name, int abbrev, int lo, int hi, int *out, bool *is_default) {
    const int v = opt_int(&cmd_tok, &cmd_parse, name, abbrev, -1);
    if (v == -1) return 0;
    if (int rc = check_range_int(name, v, lo, hi)) return rc;
    *out = v;
    *is_default = false;
    return 0;
}

int read_varlist(TabdispClass *first, const char *name, int abbrev, int max) {
    int32_t vars[TD_MAX_CELLS + 1] = {0};
    const int n = opt_varlist(&cmd_tok, &cmd_parse, name, abbrev, vars, max);
    for (int i = 0; i < n && i < max; ++i) first[i].var = vars[i];
    return n < 0 ? 0 : std::min(n, max);
}

void set_kind(TabdispClass *c) {
    const StorageType t = cur_tables.typ[c->var - 1];
    c->is_str = vartype_is_str(t);
    c->is_strl = vartype_is_strl(t);
}

void fit_format(TabdispClass *c, int w) {
    const int fw = fmt_width(c->format.c_str());
    if (fw <= w) return;
    char out[FMT_SLOT_SIZE];
    if (fmt_is_date(c->format.c_str())) {
        char base[32];
        std::snprintf(base, sizeof base, "%%%d.0g", std::max(SMALL_FORMAT_WIDTH, std::min(w, 79)));
        fmt_with_width_t(base, c->format.c_str(), out);
        c->format = out;
        return;
    }
    const size_t dot = c->format.find('.');
    if (dot != std::string::npos) {
        const std::string f = "%" + std::to_string(w) + c->format.substr(dot);
        if (fmt_parse(f.c_str(), FMT_MODE_NUMERIC, nullptr) == 0) {
            c->format = f;
            return;
        }
    }
    c->format = "%" + std::to_string(std::min(w, SMALL_FORMAT_WIDTH)) + ".0g";
}

void fit_formats(TabdispState *st) {
    DsaStore *s = dsa_current;
    int sw = st->stubwidth, cw = st->cellwidth;
    auto own_width = [&](int var) {
        return vartype_is_string(cur_tables.typ[var - 1]) ? -1 : fmt_width(dsa_var_format(s, var));
    };
    if (st->sw_default) {
        for (int k : {TD_ROW, TD_BY, TD_BY + 1, TD_BY + 2, TD_BY + 3})
            if (st->cls[k].var) sw = std::max(sw, std::min(own_width(st->cls[k].var), SW_MAX));
    }
    if (st->cw_default)
        for (int k = 0; k < st->ncell; ++k) cw = std::max(cw, std::min(own_width(st->cell[k].var), CW_MAX));
    auto prepare = [&](TabdispClass *c, bool is_cell, int limit) {
        if (!c->var) return;
        set_kind(c);
        if (c->is_str || c->is_strl) {
            c->labels = nullptr;
            c->format.clear();
            return;
        }
        c->labels = vlab_find(dsa_var_vlabel(s, c->var));
        c->format = dsa_var_format(s, c->var);
        if (is_cell && !st->format_opt.empty() && !fmt_is_date(c->format.c_str())) c->format = st->format_opt;
        fit_format(c, limit);
    };
    for (TabdispClass &c : st->cls) prepare(&c, false, sw);
    for (int k = 0; k < st->ncell; ++k) prepare(&st->cell[k], true, cw);
}

std::string trim(const std::string &t) {
    size_t a = 0, b = t.size();
    while (a < b && t[a] == ' ') ++a;
    while (b > a && t[b - 1] == ' ') --b;
    return t.substr(a, b - a);
}

int main_run() {
    ParseRecord *rec = &cmd_parse;
    Tokenizer *tok = &cmd_tok;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->by_spec = CLAUSE_OPTIONAL;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(tok, rec)) return rc;
    if (rec->nvars > 3) return error(103);
    if (by_state) opt_clear_marks(rec);
    TabdispState st;
    st.nby = read_varlist(&st.cls[TD_BY], "by", 2, TD_NBY);
    st.ncell = read_varlist(st.cell, "cellvar", 1, TD_MAX_CELLS);
    if (int rc = read_width("stubwidth", 5, SW_MIN, SW_MAX, &st.stubwidth, &st.sw_default)) return rc;
    if (int rc = read_width("cellwidth", 5, CW_MIN, CW_MAX, &st.cellwidth, &st.cw_default)) return rc;
    if (int rc = read_width("csepwidth", 4, SEP_MIN, SEP_MAX, &st.csepwidth, &st.csep_default)) return rc;
    if (int rc = read_width("scsepwidth", 5, SEP_MIN, SEP_MAX, &st.scsepwidth, &st.scsep_default)) return rc;
    st.center = opt_switch(tok, rec, "center", 3, 0);
    st.totals = opt_switch(tok, rec, "totals", 1, 0);
    st.left = opt_switch(tok, rec, "left", 1, 0);
    char fword[FORMAT_WORD_SIZE];
    opt_words(tok, rec, "format", 1, fword, FORMAT_WORD_SIZE, 1);
    if (fword[0]) {
        if (fmt_parse(fword, FMT_MODE_NUMERIC, nullptr) != 0) return error(120);
        st.format_opt = fword;
        const int w = fmt_width(fword);
        if (st.cw_default && w > st.cellwidth) st.cellwidth = std::min(w, CW_MAX);
    }
    st.missing = opt_switch(tok, rec, "missing", 1, 0);
    st.concise = opt_switch(tok, rec, "concise", 3, 0);
    st.dotz = opt_switch(tok, rec, "dotz", 4, 0);
    if (int rc = opt_check_leftover(tok, rec)) return rc;
    if (st.ncell == 0) return err_required("cellvar()");
    for (int i = 0; i < rec->nvars; ++i) {
        st.cls[i].var = rec->vl_vr[i];
        set_kind(&st.cls[i]);
    }
    const int sw_given = st.stubwidth, cw_given = st.cellwidth;
    fit_formats(&st);
    st.stubwidth = st.sw_default ? SW_DEFAULT : sw_given;
    st.cellwidth = st.cw_default ? CW_DEFAULT : cw_given;
    if (st.csep_default) st.csepwidth = CSEP_DEFAULT;
    if (st.scsep_default) st.scsepwidth = SCSEP_DEFAULT;

    // Selection.
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    int poll = 0;
    for (int i = rec->in_first; i <= last; ++i) {
        if (break_poll(&poll)) {
            if (out_break) return out_break;
        }
        if (ifpgm_true(rec, i)) st.sel.push_back(i);
    }
    if (int rc = cond_eval_take()) return error(rc);
    if (st.sel.empty()) return error(2000);

    // Distinct values in order.
    int pool = TD_POOL;
    for (TabdispClass &c : st.cls) {
        if (!c.var) continue;
        for (int obs : st.sel) {
            const int k = value_search(st, c, obs);
            if (k >= 0) continue;
            if (pool-- <= 0) return error(134);
            c.values.insert(c.values.begin() + (-k - 1), obs);
        }
    }
    for (int obs : st.sel) {
        TabdispLevel lv{};
        for (int k = 0; k < TD_NCLASS; ++k)
            if (st.cls[k].var) lv[static_cast<size_t>(k)] = value_search(st, st.cls[k], obs);
        st.first_obs.emplace(lv, obs);
    }

    // Content widths.
    st.cellmax = 0;
    for (int k = 0; k < st.ncell; ++k)
        for (int obs : st.sel) {
            const TabdispText t = tabdisp_value_text(st, false, st.cell[k], obs);
            if (!t.blank) st.cellmax = std::max(st.cellmax, tabdisp_text_width(t.text));
        }
    auto class_width = [&](const TabdispClass &c) {
        int w = 0;
        for (int obs : c.values) {
            const TabdispText t = tabdisp_value_text(st, true, c, obs);
            const std::string shown = t.literal && t.text.empty() ? (st.totals ? "Total" : "") : t.text;
            w = std::max(w, tabdisp_text_width(shown));
        }
        return w;
    };
    st.colwidth = st.cellmax;
    if (st.cls[TD_COL].var) st.colwidth = std::max(st.colwidth, class_width(st.cls[TD_COL]));
    st.colwidth = std::clamp(st.colwidth, CW_MIN, CW_MAX);
    st.rowwidth = class_width(st.cls[TD_ROW]);
    for (int b = 0; b < st.nby; ++b) st.rowwidth = std::max(st.rowwidth, class_width(st.cls[TD_BY + b]));
    st.rowwidth = std::clamp(st.rowwidth, SW_MIN, SW_MAX);
    if (st.sw_default) st.stubwidth = std::max(SW_DEFAULT, st.rowwidth);
    return tabdisp_layout(&st, rec->nvars);
}

}  // namespace

int tabdisp_text_width(const std::string &t) { return tab_text_width(t); }

TabdispText tabdisp_value_text(const TabdispState &st, bool class_value, const TabdispClass &c, int obs) {
    TabdispText out;
    if (c.is_str || c.is_strl) {
        out.text = strcell_text(c.var, obs, STR_MAX);
        out.blank = out.text.empty();
        return out;
    }
    const double x = dsa_get_num(dsa_current, c.var, obs);
    if (class_value) {
        if (st.dotz ? x == z_missing() : x == system_missing) return out;
    } else if (!st.missing && !(x < system_missing)) {
        return out;
    }
    out.blank = false;
    char buf[FMT_RESULT_MAX + 1];
    out.text = trim(format_number_to(buf, c.format.c_str(), x));
    char lab[VARLABEL_SIZE * 4];
    if (c.labels && vlab_value_text(c.labels, x, lab, -1, sizeof lab)) out.text = lab;
    else out.literal = false;
    return out;
}

std::string tabdisp_display_text(const TabdispState &st, const TabdispClass &c, int obs, bool *literal) {
    const TabdispText t = tabdisp_value_text(st, true, c, obs);
    *literal = t.literal;
    if (t.literal && t.text.empty()) {
        if (st.totals) return "Total";
        return st.dotz && !(c.is_str || c.is_strl) ? ".z" : ".";
    }
    return t.text;
}

int tabdisp_find_cell(const TabdispState &st, const TabdispLevel &level) {
    TabdispLevel key{};
    for (int k = 0; k < TD_NCLASS; ++k)
        if (st.cls[k].var) key[static_cast<size_t>(k)] = level[static_cast<size_t>(k)];
    auto it = st.first_obs.find(key);
    return it == st.first_obs.end() ? 0 : it->second;
}

TabdispText tabdisp_cell_text(const TabdispState &st, const TabdispLevel &level, int k) {
    const TabdispClass &c = st.cell[k];
    const int obs = tabdisp_find_cell(st, level);
    TabdispText t;
    if (obs) t = tabdisp_value_text(st, false, c, obs);
    if (!obs || t.blank) {
        t = TabdispText{};
        if (st.missing && !(c.is_str || c.is_strl)) t.text = ".";
    }
    return t;
}

int tabdisp_cmd(int) { return main_run(); }
