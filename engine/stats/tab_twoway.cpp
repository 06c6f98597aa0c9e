#include "engine/stats/tab_twoway.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/interp/errors.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/output/format_width.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/stats/tab_assoc.h"
#include "engine/stats/tab_blocks.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int MAX_ROWS = 160;
constexpr int MAX_COLS = 20;
constexpr int STUB_MIN = 10;
constexpr int STUB_MAX = 21;
constexpr int LINE_MIN = 40;
constexpr int LINE_MAX = 254;
constexpr int EXACT_MAX = 1000;
constexpr double INT_TOTAL_MAX = 2147483647.0;
constexpr int MAT_NAME_BUF = 129;

// Older programs read the table's size and statistics by slot number.
constexpr int SLOT_N = 1, SLOT_R = 2, SLOT_C = 3, SLOT_CHI2 = 4, SLOT_P = 5, SLOT_CHI2_LR = 6,
              SLOT_P_LR = 7, SLOT_P_EXACT = 8, SLOT_V = 9, SLOT_GAMMA = 10, SLOT_ASE_GAM = 11,
              SLOT_TAUB = 12, SLOT_ASE_TAUB = 13, SLOT_P1_EXACT = 14;

enum Item { I_FREQ, I_EXPECTED, I_CCHI2, I_CLRCHI2, I_ROW, I_COL, I_CELL, N_ITEMS };
constexpr const char *ITEM_NAMES[N_ITEMS] = {"frequency", "expected frequency", "chi2 contribution",
                                             "LR chi2 contribution", "row percentage",
                                             "column percentage", "cell percentage"};

struct Options {
    bool chi2, lrchi2, gamma, taub, V, any_stat;
    int exact;
    bool nolog;
    int key;  // 0 off, 1 on, 2 automatic
    bool item[N_ITEMS];
    int nitems;
    bool label, missing, wrap, rowsort, colsort;
    int subpop;
    char matcell[MAT_NAME_BUF], matrow[MAT_NAME_BUF], matcol[MAT_NAME_BUF];
};

int aweight_refusal(const char *what) {
    const OutputStateGuard saved;
    out_class = OUT_ERROR;
    out_text(what);
    out_text(" not allowed with aweights");
    out_newline();
    return 406;
}

// The switches that name a statistic, found without consuming them.
bool stat_option_given(const char *name, int minabbrev) {
    ParseRecord *rec = &cmd_parse;
    const int v = opt_switch(&cmd_tok, rec, name, minabbrev, 0);
    return v != 0;
}

int read_options(Options *o) {
    ParseRecord *rec = &cmd_parse;
    Tokenizer *tok = &cmd_tok;
    *o = Options{};
    if (rec->has_weight && rec->weight_kind == WEIGHT_AW) {
        static constexpr struct {
            const char *name;
            int abbrev;
        } stats[] = {{"chi2", 2}, {"lrchi2", 2}, {"V", 1}, {"exact", 1}, {"gamma", 1}, {"taub", 1}, {"all", 1}};
        for (const auto &s : stats) {
            int32_t n = 0;
            if (std::strcmp(s.name, "exact") == 0 && opt_int(tok, rec, "exact", 1, 0) != 0) n = 1;
            if (n || stat_option_given(s.name, s.abbrev)) return aweight_refusal(s.name);
        }
    }
    if (!rec->has_weight || rec->weight_kind == WEIGHT_FW) {
        const int all = opt_switch(tok, rec, "all", 1, 0);
        o->chi2 = opt_switch(tok, rec, "chi2", 2, all);
        o->lrchi2 = opt_switch(tok, rec, "lrchi2", 2, all);
        const int ex = opt_int(tok, rec, "exact", 1, 0);
        if (ex) {
            if (int rc = check_range_int("exact", ex, 1, EXACT_MAX)) return rc;
            o->exact = ex;
        } else {
            o->exact = opt_switch(tok, rec, "exact", 1, 0);
        }
        if (o->exact) o->nolog = opt_switch(tok, rec, "nolog", 4, 0) != 0;
        o->gamma = opt_switch(tok, rec, "gamma", 1, all);
        o->taub = opt_switch(tok, rec, "taub", 1, all);
        o->V = opt_switch(tok, rec, "V", 1, all);
    }
    o->any_stat = o->chi2 || o->lrchi2 || o->exact || o->gamma || o->taub || o->V;
    o->key = opt_switch(tok, rec, "key", 3, 2);
    o->item[I_EXPECTED] = opt_switch(tok, rec, "expected", 3, 0);
    o->item[I_CCHI2] = opt_switch(tok, rec, "cchi2", 4, 0);
    o->item[I_CLRCHI2] = opt_switch(tok, rec, "clrchi2", 3, 0);
    o->item[I_ROW] = opt_switch(tok, rec, "row", 1, 0);
    o->item[I_COL] = opt_switch(tok, rec, "column", 2, 0);
    o->item[I_CELL] = opt_switch(tok, rec, "cell", 2, 0);
    o->item[I_FREQ] = opt_switch(tok, rec, "freq", 1, 1);
    o->label = opt_switch(tok, rec, "label", 1, 1);
    o->missing = opt_switch(tok, rec, "missing", 1, 0);
    o->wrap = opt_switch(tok, rec, "wrap", 1, 0);
    o->rowsort = opt_switch(tok, rec, "rowsort", 7, 0);
    o->colsort = opt_switch(tok, rec, "colsort", 7, 0);
    int32_t sp[2] = {0, 0};
    o->subpop = opt_varlist(tok, rec, "subpop", 3, sp, 1) > 0 ? sp[0] : 0;
    opt_text(tok, rec, "matcell", 7, o->matcell, MAT_NAME_BUF);
    // Values of a string variable cannot go in a matrix: left unread, the
    // option is then refused by the leftover check.
    if (!vartype_is_string(cur_tables.typ[rec->vl_vr[0] - 1])) opt_text(tok, rec, "matrow", 6, o->matrow, MAT_NAME_BUF);
    if (!vartype_is_string(cur_tables.typ[rec->vl_vr[1] - 1])) opt_text(tok, rec, "matcol", 6, o->matcol, MAT_NAME_BUF);
    if (int rc = opt_check_leftover(tok, rec)) return rc;
    for (const char *n : {o->matcell, o->matrow, o->matcol})
        if (n[0])
            if (int rc = name_check_nospace(n, true)) return rc;
    for (bool b : o->item) o->nitems += b;
    // A requested matrix is output too: without it the command would succeed
    // and leave the name unset.
    const bool any_matrix = o->matcell[0] || o->matrow[0] || o->matcol[0];
    if (o->nitems == 0 && !o->any_stat && !any_matrix) return -1;
    return 0;
}

// The frequencies and the row and column values in display order.
int save_matrices(const Options &o, const TabTable &t, int R, int C, const TabValues &rows,
                  const TabValues &cols, const std::vector<int> &rord, const std::vector<int> &cord) {
    if (o.matcell[0]) {
        std::vector<double> m(static_cast<size_t>(R) * static_cast<size_t>(C));
        for (int i = 0; i < R; ++i)
            for (int j = 0; j < C; ++j) m[static_cast<size_t>(i) * static_cast<size_t>(C) + static_cast<size_t>(j)] = t[i][j];
        if (int rc = tab_save_matrix(o.matcell, m.data(), R, C)) return rc;
    }
    if (o.matrow[0]) {
        std::vector<double> m(static_cast<size_t>(R));
        for (int i = 0; i < R; ++i) m[static_cast<size_t>(i)] = rows.nums[static_cast<size_t>(rord[static_cast<size_t>(i)])];
        if (int rc = tab_save_matrix(o.matrow, m.data(), R, 1)) return rc;
    }
    if (o.matcol[0]) {
        std::vector<double> m(static_cast<size_t>(C));
        for (int j = 0; j < C; ++j) m[static_cast<size_t>(j)] = cols.nums[static_cast<size_t>(cord[static_cast<size_t>(j)])];
        if (int rc = tab_save_matrix(o.matcol, m.data(), 1, C)) return rc;
    }
    return 0;
}

void key_box(const Options &o) {
    int m = 0;
    for (int k = 0; k < N_ITEMS; ++k)
        if (o.item[k]) m = std::max(m, static_cast<int>(std::strlen(ITEM_NAMES[k])));
    char b[200];
    out_newline();
    out_class = OUT_TEXT;
    std::snprintf(b, sizeof b, "{c TLC}{hline %d}{c TRC}\n", m + 2);
    out_tagl(b);
    std::snprintf(b, sizeof b, "{c |} Key{col %d}{c |}\n", m + 4);
    out_tagl(b);
    std::snprintf(b, sizeof b, "{c LT}{hline %d}{c RT}\n", m + 2);
    out_tagl(b);
    for (int k = 0; k < N_ITEMS; ++k) {
        if (!o.item[k]) continue;
        const int len = static_cast<int>(std::strlen(ITEM_NAMES[k]));
        std::snprintf(b, sizeof b, "{c |}{space %d}{it:%s}{col %d}{c |}\n", (m + 2 - len) / 2, ITEM_NAMES[k], m + 4);
        out_tagl(b);
    }
    std::snprintf(b, sizeof b, "{c BLC}{hline %d}{c BRC}\n", m + 2);
    out_tagl(b);
}

// A value that is "." when any ingredient is.
double ratio(double a, double b) { return (b == 0 || !(a < system_missing)) ? system_missing : a / b; }

// Item k of cell (i, j) of a display-ordered table; i == R or j == C are totals.
double item_value(int k, const TabTable &t, int R, int C, int i, int j) {
    const double N = t[R][C];
    auto cell_contrib = [&](int a, int b) {
        const double n = t[a][b];
        const double e = ratio(t[a][C] * t[R][b], N);
        if (!(e < system_missing) || e == 0) return system_missing;
        if (k == I_CCHI2) return (e - n) * (e - n) / e;
        return n == 0 ? 0.0 : 2 * n * std::log(n / e);
    };
    switch (k) {
    case I_FREQ: return t[i][j];
    case I_EXPECTED: return ratio(t[i][C] * t[R][j], N);
    case I_CCHI2:
    case I_CLRCHI2: {
        double s = 0;
        for (int a = (i == R ? 0 : i); a < (i == R ? R : i + 1); ++a)
            for (int b = (j == C ? 0 : j); b < (j == C ? C : j + 1); ++b) {
                const double v = cell_contrib(a, b);
                if (!(v < system_missing)) return system_missing;
                s += v;
            }
        return s;
    }
    case I_ROW: return 100 * ratio(t[i][j], t[i][C]);
    case I_COL: return 100 * ratio(t[i][j], t[R][j]);
    default: return 100 * ratio(t[i][j], N);
    }
}

void print_item(int k, double v, bool commas) {
    char buf[FMT_RESULT_MAX + 1];
    if (!(v < system_missing) && k != I_FREQ) {
        out_text(format_number_to(buf, "%10.2f", system_missing));
        return;
    }
    switch (k) {
    case I_FREQ: tab_count_print(10, v, commas); break;
    case I_EXPECTED: out_text(format_number_to(buf, "%10.1fc", v)); break;
    case I_CCHI2:
    case I_CLRCHI2: out_text(format_number_to(buf, "%10.1f", v)); break;
    default: out_text(format_number_to(buf, "%10.2f", v)); break;
    }
}

int print_table(const Options &o, const TabTable &t, int R, int C, const TabValues &rows,
                const TabValues &cols, const std::vector<int> &rord, const std::vector<int> &cord,
                int strl_width) {
    ParseRecord *rec = &cmd_parse;
    DsaStore *s = dsa_current;
    const int rv = rows.var, cv = cols.var;
    const double N = t[R][C];
    char buf[FMT_RESULT_MAX + 1];
    const bool commas = std::strchr(format_number_to(buf, "%12.0gc", N), ',') != nullptr;
    int sw;
    if (rows.is_string) sw = vartype_is_strl(cur_tables.typ[rv - 1]) ? strl_width : vartype_width(cur_tables.typ[rv - 1]);
    else {
        const ValueLabel *l = o.label ? vlab_find(dsa_var_vlabel(s, rv)) : nullptr;
        sw = l ? vlab_max_text_len(l) : 0;
    }
    if (sw < STUB_MIN + 1) sw = STUB_MIN;
    if (sw > STUB_MAX) sw = STUB_MAX;
    const int L = std::clamp(linesize, LINE_MIN, LINE_MAX);
    const int per = o.wrap ? C : std::max(1, (L - sw - 14) / 11);
    const ValueLabel *rvl = o.label && !rows.is_string ? vlab_find(dsa_var_vlabel(s, rv)) : nullptr;
    const ValueLabel *cvl = o.label && !cols.is_string ? vlab_find(dsa_var_vlabel(s, cv)) : nullptr;
    char rfmt[FMT_SLOT_SIZE], cfmt[FMT_SLOT_SIZE];
    fmt_with_width_t("%9.0g", dsa_var_format(s, rv), rfmt);
    fmt_with_width_t("%9.0g", dsa_var_format(s, cv), cfmt);
    const std::string col_title = tab_var_title(cv);
    (void)rec;
    for (int b0 = 0; b0 < C; b0 += per) {
        const int nb = std::min(per, C - b0);
        char rule[120];
        std::snprintf(rule, sizeof rule, "{hline %d}{c +}{hline %d}{c +}{hline 10}\n", sw + 1, 11 * nb);
        out_newline();
        tab_stub_header(rv, sw + 1, col_title, 11 * nb);
        for (int j = b0; j < b0 + nb; ++j) {
            out_class = OUT_TEXT;
            out_text(" ");
            tab_value_print(cols, cord[static_cast<size_t>(j)], cfmt, cvl, 9);
            out_class = OUT_TEXT;
            out_text(" ");
        }
        out_vbar();
        out_text("     Total");
        out_newline();
        out_class = OUT_TEXT;
        out_tagl(rule);
        for (int i = 0; i <= R; ++i) {
            out_class = OUT_TEXT;
            if (i == R) {
                out_tagl(rule);
                out_spaces(sw - 5);
                out_text("Total ");
            } else {
                if (o.nitems >= 2 && i > 0) out_tagl(rule);
                tab_value_print(rows, rord[static_cast<size_t>(i)], rfmt, rvl, sw);
                out_class = OUT_TEXT;
                out_text(" ");
            }
            bool first = true;
            for (int k = 0; k < N_ITEMS; ++k) {
                if (!o.item[k]) continue;
                out_class = OUT_TEXT;
                if (!first) out_spaces(sw + 1);
                first = false;
                out_vbar();
                out_class = OUT_RESULT;
                for (int j = b0; j < b0 + nb; ++j) {
                    print_item(k, item_value(k, t, R, C, i, j), commas);
                    out_text(" ");
                }
                out_class = OUT_TEXT;
                out_vbar();
                out_class = OUT_RESULT;
                print_item(k, item_value(k, t, R, C, i, C), commas);
                out_text(" ");
                out_newline();
                if (out_break) return 1;
            }
        }
        out_newline();
    }
    return 0;
}

}  // namespace

int tab_twoway(int *post_flag) {
    ParseRecord *rec = &cmd_parse;
    Options o;
    const int orc = read_options(&o);
    if (orc < 0) return 0;
    if (orc) return orc;
    DsaStore *s = dsa_current;
    TabValues rows, cols;
    rows.init(rec->vl_vr[0], MAX_ROWS);
    cols.init(rec->vl_vr[1], MAX_COLS);
    TabTable raw(MAX_ROWS + 1, std::vector<double>(MAX_COLS + 1, 0));
    int count = 0, strl_width = 0;
    const bool strl = vartype_is_strl(cur_tables.typ[rows.var - 1]);
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    for (int i = rec->in_first; i <= last; ++i) {
        double w = 0;
        const int rc = tab_obs_weight(o.missing, i, &w);
        if (rc < 0) continue;
        if (rc > 0) return rc;
        const int a = rows.index_of(i);
        if (a < 0) return -a;
        const int b = cols.index_of(i);
        if (b < 0) return -b;
        if (strl) strl_width = std::max(strl_width, std::min(static_cast<int>(rows.strs[static_cast<size_t>(a)].size()), STUB_MAX));
        if (o.subpop && dsa_get_num(s, o.subpop, i) == 0) continue;
        raw[static_cast<size_t>(a)][static_cast<size_t>(b)] += w;
        ++count;
    }
    int R = rows.size(), C = cols.size();
    if (R == 0 || C == 0) {
        rresult_reset();
        *post_flag = 0;
        rresult_set_scalar_slot("N", 0, SLOT_N);
        rresult_set_scalar_slot("r", 0, SLOT_R);
        rresult_set_scalar_slot("c", 0, SLOT_C);
        return note_no_observations();
    }
    const OutputState saved = out_state_save();
    if (o.nitems > 0 && (o.key == 1 || (o.key == 2 && o.nitems >= 2)) && out_quiet_level < QUIET_QUIETLY)
        key_box(o);
    std::vector<int> rord = rows.order_by_value(), cord = cols.order_by_value();
    // The table in display order with its totals.
    auto build = [&]() {
        TabTable t(static_cast<size_t>(R) + 1, std::vector<double>(static_cast<size_t>(C) + 1, 0));
        for (int i = 0; i < R; ++i)
            for (int j = 0; j < C; ++j) {
                const double v = raw[static_cast<size_t>(rord[static_cast<size_t>(i)])][static_cast<size_t>(cord[static_cast<size_t>(j)])];
                t[i][j] = v;
                t[i][C] += v;
                t[R][j] += v;
                t[R][C] += v;
            }
        return t;
    };
    TabTable t = build();
    if (rec->has_weight && rec->weight_kind == WEIGHT_AW && count > 0) {
        const double f = count / t[R][C];
        for (auto &row : raw)
            for (double &v : row) v *= f;
        t = build();
        t[R][C] = count;
    }
    if (o.rowsort) {
        std::vector<double> tot(static_cast<size_t>(R));
        for (int i = 0; i < R; ++i) tot[static_cast<size_t>(rord[static_cast<size_t>(i)])] = t[i][C];
        std::stable_sort(rord.begin(), rord.end(), [&](int a, int b) { return tot[static_cast<size_t>(a)] > tot[static_cast<size_t>(b)]; });
    }
    if (o.colsort) {
        std::vector<double> tot(static_cast<size_t>(C));
        for (int j = 0; j < C; ++j) tot[static_cast<size_t>(cord[static_cast<size_t>(j)])] = t[R][j];
        std::stable_sort(cord.begin(), cord.end(), [&](int a, int b) { return tot[static_cast<size_t>(a)] > tot[static_cast<size_t>(b)]; });
    }
    if (o.rowsort || o.colsort) {
        const double keepN = t[R][C];
        t = build();
        t[R][C] = keepN;
    }
    int exact_rc = 0;
    double p_exact = system_missing, p1_exact = system_missing;
    const bool big_exact = o.exact && R >= 2 && C >= 2 && !(R == 2 && C == 2);
    // The integer table the statistics read.
    TabTable ti = t;
    for (auto &row : ti)
        for (double &v : row) v = std::floor(v);
    int Ri = R, Ci = C;
    if (o.subpop) {
        for (int i = Ri - 1; i >= 0; --i) {
            bool empty = true;
            for (int j = 0; j <= Ci; ++j) empty = empty && ti[i][j] == 0;
            if (empty) {
                ti.erase(ti.begin() + i);
                --Ri;
            }
        }
        for (int j = Ci - 1; j >= 0; --j) {
            bool empty = true;
            for (int i = 0; i <= Ri; ++i) empty = empty && ti[i][j] == 0;
            if (empty) {
                for (auto &row : ti) row.erase(row.begin() + j);
                --Ci;
            }
        }
    }
    if (big_exact) {
        if (ti[Ri][Ci] > INT_TOTAL_MAX) exact_rc = tab_exact_too_large();
        else if (Ri >= 2 && Ci >= 2) exact_rc = tab_exact(ti, Ri, Ci, o.exact, o.nolog, &p_exact, &p1_exact);
    }
    if (o.nitems > 0 && out_quiet_level < QUIET_QUIETLY) {
        const int rc = print_table(o, t, R, C, rows, cols, rord, cord, strl_width);
        out_state_restore(saved);
        if (rc) return rc;
    }
    rresult_reset();
    *post_flag = 0;
    rresult_set_scalar_slot("N", t[R][C], SLOT_N);
    rresult_set_scalar_slot("r", R, SLOT_R);
    rresult_set_scalar_slot("c", C, SLOT_C);
    if (int rc = save_matrices(o, t, R, C, rows, cols, rord, cord)) return rc;
    if (!o.any_stat || R < 2 || C < 2 || Ri < 2 || Ci < 2) return 0;
    if (o.chi2) {
        const TabChi2 c = tab_chi2(ti, Ri, Ci, false);
        rresult_set_scalar_slot("chi2", c.stat, SLOT_CHI2);
        rresult_set_scalar_slot("p", c.p, SLOT_P);
        tab_stat_line("Pearson chi2", -1, c.df, c.stat, c.p, TAB_STAT_PR);
    }
    if (o.lrchi2) {
        const TabChi2 c = tab_chi2(ti, Ri, Ci, true);
        rresult_set_scalar_slot("chi2_lr", c.stat, SLOT_CHI2_LR);
        rresult_set_scalar_slot("p_lr", c.p, SLOT_P_LR);
        tab_stat_line("likelihood-ratio chi2", -1, c.df, c.stat, c.p, TAB_STAT_PR);
    }
    if (o.V) {
        const double v = tab_cramers_v(ti, Ri, Ci);
        rresult_set_scalar_slot("CramersV", v, SLOT_V);
        tab_stat_line("Cram{c e'}r's V", 10, TAB_STAT_NO_DF, v, system_missing, TAB_STAT_ASE);
    }
    if (o.gamma) {
        double g, a;
        tab_gamma(ti, Ri, Ci, &g, &a);
        rresult_set_scalar_slot("gamma", g, SLOT_GAMMA);
        rresult_set_scalar_slot("ase_gam", a, SLOT_ASE_GAM);
        tab_stat_line("gamma", -1, TAB_STAT_NO_DF, g, a, TAB_STAT_ASE);
    }
    if (o.taub) {
        double tb, a;
        tab_taub(ti, Ri, Ci, &tb, &a);
        rresult_set_scalar_slot("taub", tb, SLOT_TAUB);
        rresult_set_scalar_slot("ase_taub", a, SLOT_ASE_TAUB);
        tab_stat_line("Kendall's tau-b", -1, TAB_STAT_NO_DF, tb, a, TAB_STAT_ASE);
    }
    if (o.exact) {
        if (big_exact) {
            if (exact_rc) return exact_rc;
            rresult_set_scalar_slot("p_exact", p_exact, SLOT_P_EXACT);
            tab_stat_line("Fisher's exact", -1, TAB_STAT_NO_DF, 0, p_exact, TAB_STAT_PONLY);
        } else {
            if (ti[Ri][Ci] > INT_TOTAL_MAX) return tab_exact_too_large();
            if (int rc = tab_exact(ti, Ri, Ci, o.exact, o.nolog, &p_exact, &p1_exact)) return rc;
            rresult_set_scalar_slot("p_exact", p_exact, SLOT_P_EXACT);
            rresult_set_scalar_slot("p1_exact", p1_exact, SLOT_P1_EXACT);
            tab_stat_line("Fisher's exact", -1, TAB_STAT_NO_DF, 0, p_exact, TAB_STAT_PONLY);
            tab_stat_line("1-sided Fisher's exact", -1, TAB_STAT_NO_DF, 0, p1_exact, TAB_STAT_PONLY);
        }
    }
    return out_break;
}
