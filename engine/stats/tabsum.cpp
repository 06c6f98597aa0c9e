#include "engine/stats/tabsum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/frontend.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/data/strcell_text.h"
#include "engine/expr/expr_eval.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/output/format_width.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/output/number_output.h"
#include "engine/stats/tab_blocks.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int STR_MAX = 2045;
constexpr int ONEWAY_STUB = 12;
constexpr int ONEWAY_ROOM = 70;
constexpr int TWOWAY_STUB_MIN = 10;
constexpr int TWOWAY_STUB_MAX = 40;
constexpr int TWOWAY_ROOM = 66;
constexpr int TWOWAY_WRAP_COLS = 10;
constexpr int TITLE_WIDTH = 75;

int key_cmp(const TabSumTable &t, const TabSumKey &a, const TabSumKey &b) {
    if (t.str1) {
        if (int c = a.s1.compare(b.s1)) return c < 0 ? -1 : 1;
    } else if (a.n1 != b.n1) {
        return a.n1 < b.n1 ? -1 : 1;
    }
    if (!t.gvar2) return 0;
    if (t.str2) {
        const int c = a.s2.compare(b.s2);
        return c < 0 ? -1 : c > 0;
    }
    return a.n2 < b.n2 ? -1 : a.n2 > b.n2;
}

// Reads a grouping value; false when it drops the observation.
bool read_group(int var, bool is_str, bool missing, int obs, double *n, std::string *s) {
    if (is_str) {
        *s = strcell_text(var, obs, STR_MAX);
        return missing || !s->empty();
    }
    *n = dsa_get_num(dsa_current, var, obs);
    return missing || *n < system_missing;
}

bool read_obs(const TabSumTable &t, int obs, double *x, double *w, TabSumKey *k) {
    ParseRecord *rec = &cmd_parse;
    if (!ifpgm_true(rec, obs)) return false;
    *w = 1;
    if (t.weighted) {
        *w = expr_eval_double(rec, rec->wepgm, obs);
        if (!(*w < system_missing) || *w <= 0) return false;
    }
    *x = dsa_get_num(dsa_current, t.summ_var, obs);
    if (!(*x < system_missing)) return false;
    if (!read_group(t.gvar1, t.str1, t.missing, obs, &k->n1, &k->s1)) return false;
    k->n2 = system_missing;
    if (t.gvar2 && !read_group(t.gvar2, t.str2, t.missing, obs, &k->n2, &k->s2)) return false;
    return true;
}

int poll_step(int *n) {
    break_poll(n);
    return out_break;
}

TabSumStats stats_from(const TabSumTable &t, double W, double S, double SS, int count) {
    TabSumStats r{};
    if (W <= 0) {
        r.mean = r.sd = system_missing;
        return r;
    }
    r.mean = S / W;
    double var = SS / W;
    double n;
    if (!t.weighted) {
        r.freq = r.obs = count;
        n = W;
    } else {
        r.freq = (W / t.n_obs) * t.total_weight;
        if (!t.aweight) {
            r.obs = std::floor(r.freq + 0.5);
            SS = SS * r.freq / W;
            n = r.freq;
        } else {
            r.obs = count;
            n = count;
        }
    }
    if (n >= 2) var = var * n / (n - 1);
    r.sd = var >= 0 ? std::sqrt(var) : system_missing;
    r.ss = SS;
    r.n = n;
    return r;
}

void text(const char *s) {
    out_class = OUT_TEXT;
    out_text(s);
}

void group_value(const TabSumTable &t, int which, const TabSumKey &k, const char *gfmt,
                 const ValueLabel *vl, int width) {
    const bool is_str = which == 1 ? t.str1 : t.str2;
    TabValues v;
    v.is_string = is_str;
    if (is_str) v.strs.push_back(which == 1 ? k.s1 : k.s2);
    else v.nums.push_back(which == 1 ? k.n1 : k.n2);
    out_class = OUT_TEXT;
    tab_value_print(v, 0, gfmt, vl, width);
}

const ValueLabel *label_of(int var, bool is_str, bool use) {
    return use && !is_str ? vlab_find(dsa_var_vlabel(dsa_current, var)) : nullptr;
}

int stub_for_strings(const TabSumTable &t, int var, bool first, int lo, int hi) {
    const StorageType ty = cur_tables.typ[var - 1];
    int w;
    if (vartype_is_strl(ty)) {
        w = 0;
        for (const TabSumCell &c : t.cells)
            w = std::max(w, tab_text_width(first ? c.key.s1 : c.key.s2));
    } else {
        w = vartype_width(ty);
    }
    return std::clamp(w, lo, hi);
}

}  // namespace

int tabsum_accumulate(TabSumTable *t) {
    ParseRecord *rec = &cmd_parse;
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    int poll = 0;
    CompSum tw;
    std::vector<TabSumKey> keys;
    t->used.clear();
    t->cells.clear();
    for (int i = rec->in_first; i <= last; ++i) {
        if (int rc = poll_step(&poll)) return rc;
        double x, w;
        TabSumKey k;
        if (!read_obs(*t, i, &x, &w, &k)) continue;
        if (t->weighted && !t->aweight && w != static_cast<double>(static_cast<int32_t>(w))) return error(401);
        tw.add(w);
        // The cells stay in ascending order of their grouping values.
        auto pos = std::lower_bound(t->cells.begin(), t->cells.end(), k, [&](const TabSumCell &c, const TabSumKey &key) {
            return key_cmp(*t, c.key, key) < 0;
        });
        if (pos == t->cells.end() || key_cmp(*t, pos->key, k) != 0) {
            if (static_cast<int>(t->cells.size()) >= TABSUM_MAX_CELLS) return error(134);
            TabSumCell c;
            c.key = k;
            c.rep_obs = i;
            pos = t->cells.insert(pos, c);
        }
        t->used.push_back(TabSumUse{i, x, w, 0});
        keys.push_back(std::move(k));
    }
    if (int rc = cond_eval_take()) return error(rc);
    t->n_obs = static_cast<int32_t>(t->used.size());
    t->total_weight = t->weighted ? tw.value() : t->n_obs;
    t->mean_weight = t->n_obs ? t->total_weight / t->n_obs : 1;
    for (size_t u = 0; u < t->used.size(); ++u) {
        TabSumUse &use = t->used[u];
        auto pos = std::lower_bound(t->cells.begin(), t->cells.end(), keys[u], [&](const TabSumCell &c, const TabSumKey &key) {
            return key_cmp(*t, c.key, key) < 0;
        });
        use.cell = static_cast<int>(pos - t->cells.begin());
        TabSumCell &c = *pos;
        ++c.count;
        if (t->weighted) {
            const double wp = use.w / t->mean_weight;
            c.w.add(wp);
            c.wx.add(wp * use.x);
        } else {
            c.wx.add(use.x);
        }
    }
    if (!t->weighted)
        for (TabSumCell &c : t->cells) c.w.s = c.count;
    for (const TabSumUse &use : t->used) {
        if (int rc = poll_step(&poll)) return rc;
        TabSumCell &c = t->cells[static_cast<size_t>(use.cell)];
        const double W = c.w.value();
        if (!(W > 0)) continue;
        const double d = use.x - c.wx.value() / W;
        c.ss.add(t->weighted ? use.w / t->mean_weight * d * d : d * d);
    }
    return 0;
}

TabSumStats tabsum_cell_stats(const TabSumTable &t, const TabSumCell &c) {
    return stats_from(t, c.w.value(), c.wx.value(), c.ss.value(), c.count);
}

TabSumStats tabsum_group_stats(const TabSumTable &t, const std::vector<bool> &pick) {
    double S = 0, W = 0;
    int count = 0;
    bool all = true;
    for (size_t k = 0; k < t.cells.size(); ++k) {
        if (!pick[k]) {
            all = false;
            continue;
        }
        S += t.cells[k].wx.s + t.cells[k].wx.e;
        W += t.cells[k].w.s + t.cells[k].w.e;
        count += t.cells[k].count;
    }
    if (all) {
        W = t.n_obs;
        for (const TabSumCell &c : t.cells) W += c.w.e;
    }
    CompSum ss;
    const double mean = S / W;
    for (const TabSumUse &u : t.used) {
        if (!pick[static_cast<size_t>(u.cell)]) continue;
        const double d = u.x - mean;
        ss.add(t.weighted ? d * d * (u.w / t.mean_weight) : d * d);
    }
    return stats_from(t, W, S, ss.value(), count);
}

int tabsum_oneway_table(TabSumTable *t, const TabSumOptions &o, TabSumStats *totals, double *within_ss) {
    DsaStore *s = dsa_current;
    const int k = o.means + o.standard + o.freq + o.obs;
    int w = ONEWAY_STUB;
    if (t->str1) w = std::max(ONEWAY_STUB, std::min(stub_for_strings(*t, t->gvar1, true, 0, 1 << 30), ONEWAY_ROOM - 12 * k));
    char vfmt[FMT_SLOT_SIZE], gfmt[FMT_SLOT_SIZE];
    fmt_with_width("%10.0g", dsa_var_format(s, t->summ_var), vfmt);
    fmt_with_width_t("%9.0g", dsa_var_format(s, t->gvar1), gfmt);
    const ValueLabel *vl = label_of(t->gvar1, t->str1, o.label);
    const OutputStateGuard saved;
    const bool show = o.show_table && out_quiet_level < QUIET_QUIETLY;
    char rule[80];
    std::snprintf(rule, sizeof rule, "{hline %d}{c +}{hline %d}\n", w, 12 * k);
    if (show) {
        out_newline();
        tab_stub_header(t->gvar1, w, "Summary of " + tab_var_title(t->summ_var), 12 * k);
        out_class = OUT_TEXT;
        if (o.means) out_text("        Mean");
        if (o.standard) out_text("   Std. Dev.");
        if (o.freq) out_text("       Freq.");
        if (o.obs) out_text("        Obs.");
        out_newline();
        out_tagl(rule);
    }
    *totals = tabsum_group_stats(*t, std::vector<bool>(t->cells.size(), true));
    char buf[FMT_RESULT_MAX + 1];
    const char *ffmt = std::strchr(format_number_to(buf, "%10.0fc", totals->freq), ',') ? "%10.0fc" : "%10.0f";
    const char *ofmt = std::strchr(format_number_to(buf, "%12.0fc", totals->obs), ',') ? "%12.0fc" : "%12.0f";
    auto values = [&](const TabSumStats &st) {
        if (o.means) {
            out_spaces(2);
            out_result_number(vfmt, st.mean);
        }
        if (o.standard) {
            out_spaces(2);
            out_result_number(vfmt, st.sd);
        }
        if (o.freq) {
            out_spaces(2);
            out_result_number(ffmt, st.freq);
        }
        if (o.obs) out_result_number(ofmt, st.obs);
        out_newline();
    };
    long double within = 0;
    for (TabSumCell &c : t->cells) {
        const TabSumStats st = tabsum_cell_stats(*t, c);
        c.mean = st.mean;
        c.SS = st.ss;
        c.n = st.obs;
        within += st.ss;
        if (!show) continue;
        if (t->str1) {
            group_value(*t, 1, c.key, gfmt, vl, w - 1);
        } else {
            out_class = OUT_TEXT;
            out_spaces(2);
            group_value(*t, 1, c.key, gfmt, vl, 9);
        }
        text(" ");
        out_vbar();
        values(st);
        if (out_break) {
            return 1;
        }
    }
    *within_ss = static_cast<double>(within);
    if (show) {
        out_class = OUT_TEXT;
        out_tagl(rule);
        out_spaces(w - 6);
        text("Total ");
        out_vbar();
        values(*totals);
    }
    return 0;
}

int tabsum_twoway_table(TabSumTable *t, const TabSumOptions &o) {
    if (!o.show_table || out_quiet_level >= QUIET_QUIETLY) return 0;
    DsaStore *s = dsa_current;
    // Column values in ascending order.
    std::vector<TabSumKey> colv;
    for (const TabSumCell &c : t->cells) {
        auto less = [&](const TabSumKey &a, const TabSumKey &b) {
            return t->str2 ? a.s2 < b.s2 : a.n2 < b.n2;
        };
        auto pos = std::lower_bound(colv.begin(), colv.end(), c.key, less);
        if (pos == colv.end() || less(c.key, *pos)) colv.insert(pos, c.key);
    }
    const int m = static_cast<int>(colv.size());
    const int w = t->str1 ? stub_for_strings(*t, t->gvar1, true, TWOWAY_STUB_MIN, TWOWAY_STUB_MAX) : TWOWAY_STUB_MIN;
    char vfmt[FMT_SLOT_SIZE], g1fmt[FMT_SLOT_SIZE], g2fmt[FMT_SLOT_SIZE];
    fmt_with_width("%10.0g", dsa_var_format(s, t->summ_var), vfmt);
    fmt_with_width_t("%9.0g", dsa_var_format(s, t->gvar1), g1fmt);
    fmt_with_width_t("%9.0g", dsa_var_format(s, t->gvar2), g2fmt);
    const ValueLabel *vl1 = label_of(t->gvar1, t->str1, o.label);
    const ValueLabel *vl2 = label_of(t->gvar2, t->str2, o.label);
    const OutputStateGuard saved;

    // Title.
    std::vector<std::string> names;
    if (o.means) names.emplace_back("Means");
    if (o.standard) names.emplace_back("Standard Deviations");
    if (o.freq) names.emplace_back("Frequencies");
    if (o.obs) names.emplace_back("Number of Observations");
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) list += i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    const std::string of = " of " + tab_var_title(t->summ_var);
    auto centred = [](const std::string &line) {
        const int n = (TITLE_WIDTH - static_cast<int>(line.size())) / 2;
        out_spaces(n > 0 ? n : 0);
        out_text(line.c_str());
        out_newline();
    };
    out_newline();
    out_class = OUT_TEXT;
    if (static_cast<int>((list + of).size()) < TITLE_WIDTH) {
        centred(list + of);
    } else {
        centred(list);
        centred(of.substr(1));
    }
    const int per = o.wrap ? TWOWAY_WRAP_COLS : std::max(1, (TWOWAY_ROOM - w) / 11);
    auto line_values = [&](int which, const std::vector<TabSumStats> &cols, const TabSumStats &tot) {
        auto one = [&](const TabSumStats &st) {
            const double v = which == 0 ? st.mean : which == 1 ? st.sd : which == 2 ? st.freq : st.obs;
            out_result_number(which < 2 ? vfmt : "%10.0g", v);
        };
        out_class = OUT_RESULT;
        for (const TabSumStats &st : cols) {
            one(st);
            out_text(" ");
        }
        out_class = OUT_TEXT;
        out_vbar();
        one(tot);
        out_newline();
    };
    const bool shown[4] = {o.means, o.standard, o.freq, o.obs};
    const int k = o.means + o.standard + o.freq + o.obs;
    auto print_row = [&](const std::vector<TabSumStats> &cols, const TabSumStats &tot, auto &&stub) {
        bool first = true;
        for (int which = 0; which < 4; ++which) {
            if (!shown[which]) continue;
            if (first) stub();
            else {
                out_class = OUT_TEXT;
                out_spaces(w + 1);
                out_vbar();
            }
            first = false;
            line_values(which, cols, tot);
            if (out_break) return false;
        }
        return true;
    };
    auto same1 = [&](const TabSumKey &a, const TabSumKey &b) { return t->str1 ? a.s1 == b.s1 : a.n1 == b.n1; };
    auto same2 = [&](const TabSumKey &a, const TabSumKey &b) { return t->str2 ? a.s2 == b.s2 : a.n2 == b.n2; };
    for (int b0 = 0; b0 < m; b0 += per) {
        const int nb = std::min(per, m - b0);
        char rule[120];
        std::snprintf(rule, sizeof rule, "{hline %d}{c +}{hline %d}{c +}{hline 10}\n", w + 1, 11 * nb);
        out_newline();
        tab_stub_header(t->gvar1, w + 1, tab_var_title(t->gvar2), 10 * nb);
        for (int j = b0; j < b0 + nb; ++j) {
            text(" ");
            group_value(*t, 2, colv[static_cast<size_t>(j)], g2fmt, vl2, 9);
            text(" ");
        }
        out_vbar();
        text("     Total");
        out_newline();
        if (out_break) break;
        out_class = OUT_TEXT;
        out_tagl(rule);
        bool first_row = true;
        for (size_t r0 = 0; r0 < t->cells.size();) {
            size_t r1 = r0;
            while (r1 < t->cells.size() && same1(t->cells[r1].key, t->cells[r0].key)) ++r1;
            std::vector<TabSumStats> cols;
            for (int j = b0; j < b0 + nb; ++j) {
                TabSumStats st{system_missing, system_missing, 0, 0, 0, 0};
                for (size_t c = r0; c < r1; ++c)
                    if (same2(t->cells[c].key, colv[static_cast<size_t>(j)])) st = tabsum_cell_stats(*t, t->cells[c]);
                cols.push_back(st);
            }
            std::vector<bool> pick(t->cells.size(), false);
            for (size_t c = r0; c < r1; ++c) pick[c] = true;
            const TabSumStats tot = tabsum_group_stats(*t, pick);
            if (!first_row && k > 1) {
                out_class = OUT_TEXT;
                out_tagl(rule);
            }
            first_row = false;
            const TabSumKey key = t->cells[r0].key;
            const bool ok = print_row(cols, tot, [&] {
                if (t->str1) group_value(*t, 1, key, g1fmt, vl1, w);
                else {
                    text(" ");
                    group_value(*t, 1, key, g1fmt, vl1, 9);
                }
                text(" ");
                out_vbar();
            });
            if (!ok) {
                return 1;
            }
            r0 = r1;
        }
        out_class = OUT_TEXT;
        out_tagl(rule);
        std::vector<TabSumStats> cols;
        for (int j = b0; j < b0 + nb; ++j) {
            std::vector<bool> pick(t->cells.size(), false);
            for (size_t c = 0; c < t->cells.size(); ++c) pick[c] = same2(t->cells[c].key, colv[static_cast<size_t>(j)]);
            cols.push_back(tabsum_group_stats(*t, pick));
        }
        const TabSumStats tot = tabsum_group_stats(*t, std::vector<bool>(t->cells.size(), true));
        print_row(cols, tot, [&] {
            out_class = OUT_TEXT;
            out_spaces(w - 5);
            text("Total ");
            out_vbar();
        });
    }
    return out_break ? 1 : 0;
}
