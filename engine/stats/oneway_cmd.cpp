#include "engine/interp/scope_guard.h"
#include "engine/stats/oneway_cmd.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/storage_type.h"
#include "engine/expr/math_kernels.h"
#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_gamma_dist.h"
#include "engine/interp/errors.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/output/format_width.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/display_format.h"
#include "engine/output/number_format.h"
#include "engine/output/number_output.h"
#include "engine/stats/tab_blocks.h"
#include "engine/stats/tabsum.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int UNSET = -1;
constexpr int COMPARE_WIDTH = 78;
constexpr int COMPARE_COLS = 6;
enum Method { BONFERRONI = 1, SCHEFFE = 2, SIDAK = 3 };

void text(const char *t) {
    out_class = OUT_TEXT;
    out_text(t);
}

void int_col(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%7.0f", v);
    out_class = OUT_RESULT;
    out_text(b);
}

void centred(const std::string &line) {
    const int n = (COMPARE_WIDTH - static_cast<int>(line.size()) - 1) / 2;
    out_class = OUT_TEXT;
    out_spaces(n > 0 ? n : 0);
    out_text(line.c_str());
    out_newline();
}

std::string short_title(int var) {
    char label[VARLABEL_SIZE];
    var_label_get(var, label);
    if (label[0]) return label;
    return abbrev_varname(dsa_var_name(dsa_current, var), 12);
}

void compare_title(int yvar, int gvar) {
    const std::string S = "Comparison of", L1 = short_title(yvar), L2 = short_title(gvar);
    if (S.size() + L1.size() + 5 + L2.size() < COMPARE_WIDTH) {
        centred(S + " " + L1 + " by " + L2);
        return;
    }
    if (S.size() + 1 + L1.size() < COMPARE_WIDTH) {
        centred(S + " " + L1);
    } else {
        centred(S);
        centred(L1);
    }
    if (L2.size() + 3 > COMPARE_WIDTH - 1) {
        centred("by");
        centred(L2);
    } else {
        centred("by " + L2);
    }
}

int compare(int method, const TabSumTable &t, const TabSumOptions &o, double msw, double df_r) {
    const int K = static_cast<int>(t.cells.size());
    DsaStore *s = dsa_current;
    out_newline();
    compare_title(t.summ_var, t.gvar1);
    const char *head = method == BONFERRONI ? "(Bonferroni)" : method == SCHEFFE ? "(Scheffe)" : "(Sidak)";
    centred(head);
    char dfmt[FMT_SLOT_SIZE], gfmt[FMT_SLOT_SIZE];
    fmt_with_width("%8.0g", dsa_var_format(s, t.summ_var), dfmt);
    fmt_with_width_t("%8.0g", dsa_var_format(s, t.gvar1), gfmt);
    const ValueLabel *vl = o.label && !t.str1 ? vlab_find(dsa_var_vlabel(s, t.gvar1)) : nullptr;
    auto group = [&](int i) {
        TabValues v;
        v.is_string = t.str1;
        if (t.str1) v.strs.push_back(t.cells[static_cast<size_t>(i)].key.s1);
        else v.nums.push_back(t.cells[static_cast<size_t>(i)].key.n1);
        out_class = OUT_TEXT;
        tab_value_print(v, 0, gfmt, vl, 8);
    };
    if (K - 1 < 1) return 0;
    const double m = K - 1, pairs = m * K / 2;
    const int per = o.wrap ? K - 1 : COMPARE_COLS;
    for (int c0 = 0; c0 < K - 1; c0 += per) {
        const int c1 = std::min(c0 + per, K - 1);
        text("Row Mean-");
        out_vbar();
        out_newline();
        text("Col Mean ");
        out_vbar();
        for (int j = c0; j < c1; ++j) {
            out_spaces(3);
            group(j);
        }
        out_newline();
        char rule[80];
        std::snprintf(rule, sizeof rule, "{hline 9}{c +}{hline %d}\n", 11 * (c1 - c0));
        out_class = OUT_TEXT;
        out_tagl(rule);
        if (out_break) return 1;
        for (int i = c0 + 1; i < K; ++i) {
            const int jend = std::min(i - 1, c1 - 1);
            group(i);
            text(" ");
            out_vbar();
            const TabSumCell &ci = t.cells[static_cast<size_t>(i)];
            for (int j = c0; j <= jend; ++j) {
                out_spaces(3);
                out_result_number(dfmt, ci.mean - t.cells[static_cast<size_t>(j)].mean);
            }
            out_newline();
            out_class = OUT_TEXT;
            out_spaces(9);
            out_vbar();
            for (int j = c0; j <= jend; ++j) {
                const TabSumCell &cj = t.cells[static_cast<size_t>(j)];
                const double tt = std::fabs(ci.mean - cj.mean) / std::sqrt((1 / ci.n + 1 / cj.n) * msw);
                double p = system_missing;
                if (method == SCHEFFE) {
                    p = f_tail(tt * tt / m, m, df_r);
                } else {
                    const double p2 = t_prob_two_tailed(tt, df_r);
                    if (p2 < system_missing) {
                        if (method == BONFERRONI) p = pairs * p2;
                        else p = 1 - safe_pow(1 - p2, pairs);
                    }
                }
                if (!std::isfinite(p)) p = system_missing;
                if (p < system_missing && p > 1) p = 1;
                if (p < system_missing) {
                    out_spaces(2);
                    out_result_number("%9.3f", p);
                } else {
                    out_spaces(8);
                    out_class = OUT_RESULT;
                    out_text(".");
                }
            }
            out_newline();
            if (out_break) return out_break;
            if (i < K - 1) {
                out_class = OUT_TEXT;
                out_spaces(9);
                out_vbar();
                out_newline();
            }
        }
        if (c1 < K - 1) out_newline();
    }
    return 0;
}

int anova(const TabSumTable &t, const TabSumOptions &o, const TabSumStats &tot, double rss) {
    const double miss = system_missing;
    double Nb = 0, P = 0, L = 0, Rs = 0;
    int kb = 0, singles = 0, multiples = 0;
    for (const TabSumCell &c : t.cells) {
        if (c.n < 2) {
            ++singles;
            continue;
        }
        const double s2 = c.SS / (c.n - 1);
        if (s2 > 0) {
            Nb += c.n;
            P += (c.n - 1) * s2;
            L += (c.n - 1) * std::log(s2);
            Rs += 1 / (c.n - 1);
            ++kb;
        } else {
            ++multiples;
        }
    }
    double chi2b = 0, pb = 0;
    int dfb = 0;
    if (kb >= 2 && Nb > kb) {
        const double D = Nb - kb;
        chi2b = (D * std::log(P / D) - L) / (1 + (Rs - 1 / D) / (3.0 * (kb - 1)));
        dfb = kb - 1;
        pb = chi2_tail(chi2b, dfb);
    }
    const double SST = tot.ss, N = tot.obs;
    const double mss = SST - rss;
    const double df_m = static_cast<double>(t.cells.size()) - 1;
    const double df_t = N - 1, df_r = df_t - df_m;
    const double msb = df_m ? mss / df_m : miss, msw = df_r ? rss / df_r : miss, mst = df_t ? SST / df_t : miss;
    const double F = (msb < miss && msw < miss && msw != 0) ? msb / msw : miss;
    const double pF = F < miss ? f_tail(F, df_m, df_r) : miss;
    rresult_set_scalar("N", N, 0);
    rresult_set_scalar("mss", mss, 0);
    rresult_set_scalar("df_m", df_m, 0);
    rresult_set_scalar("rss", rss, 0);
    rresult_set_scalar("df_r", df_r, 0);
    rresult_set_scalar("F", F, 0);
    rresult_set_scalar("chi2bart", chi2b, 0);
    rresult_set_scalar("df_bart", dfb, 0);
    // Older programs read the analysis by slot number.
    static constexpr int SLOT_N = 1, SLOT_MSS = 2, SLOT_DF_M = 3, SLOT_RSS = 4, SLOT_DF_R = 5, SLOT_F = 6,
                         SLOT_CHI2BART = 10, SLOT_DF_BART = 11;
    legacy_result_slots[SLOT_N] = N;
    legacy_result_slots[SLOT_MSS] = mss;
    legacy_result_slots[SLOT_DF_M] = df_m;
    legacy_result_slots[SLOT_RSS] = rss;
    legacy_result_slots[SLOT_DF_R] = df_r;
    legacy_result_slots[SLOT_F] = F;
    legacy_result_slots[SLOT_CHI2BART] = chi2b;
    legacy_result_slots[SLOT_DF_BART] = dfb;
    const OutputState saved = out_state_save();
    if (o.anova) {
        out_newline();
        out_class = OUT_TEXT;
        out_spaces(24);
        text("Analysis of Variance\n");
        text("    Source              SS         df      MS            F     Prob > F");
        out_newline();
        out_tagl("{hline 72}\n");
        text("Between groups");
        out_spaces(5);
        out_result_number("%11.0g", mss);
        int_col(df_m);
        out_spaces(2);
        out_result_number("%11.0g", msb);
        if (F < miss) {
            out_spaces(2);
            out_result_number("%8.2f", F);
            out_spaces(4);
            out_result_number("%7.4f", pF);
        }
        out_newline();
        text(" Within groups");
        out_spaces(5);
        out_result_number("%11.0g", rss);
        int_col(df_r);
        out_spaces(2);
        out_result_number("%11.0g", msw);
        out_newline();
        out_class = OUT_TEXT;
        out_tagl("{hline 72}\n");
        text("    Total     ");
        out_spaces(5);
        out_result_number("%11.0g", SST);
        int_col(df_t);
        out_spaces(2);
        out_result_number("%11.0g", mst);
        out_newline();
        if (dfb != 0) {
            out_newline();
            text("Bartlett's test for equal variances:  chi2(");
            char b[16];
            std::snprintf(b, sizeof b, "%d", dfb);
            out_class = OUT_RESULT;
            out_text(b);
            text(") = ");
            out_result_number("%8.4f", chi2b);
            text("  Prob>chi2 = ");
            out_result_number("%5.3f", pb);
            out_newline();
        }
        if (singles || multiples) {
            out_newline();
            text("note: Bartlett's test performed on cells with positive variance:\n");
            char b[100];
            if (singles) {
                std::snprintf(b, sizeof b, "      %d single-observation cells not used\n", singles);
                text(b);
            }
            if (multiples) {
                std::snprintf(b, sizeof b, "      %d multiple-observation cells not used\n", multiples);
                text(b);
            }
        }
    }
    out_state_restore(saved);
    const int methods[3] = {o.bonferroni ? BONFERRONI : 0, o.scheffe ? SCHEFFE : 0, o.sidak ? SIDAK : 0};
    for (int mth : methods) {
        if (!mth) continue;
        const int rc = compare(mth, t, o, msw, df_r);
        out_state_restore(saved);
        if (rc) return rc;
    }
    return out_break;
}

int parse_options(TabSumOptions *o, bool is_oneway, bool two_groups) {
    ParseRecord *rec = &cmd_parse;
    Tokenizer *tok = &cmd_tok;
    if (!two_groups) {
        o->anova = opt_switch(tok, rec, "anova", 1, is_oneway ? 1 : 0);
        o->bonferroni = opt_switch(tok, rec, "bonferroni", 1, 0);
        o->scheffe = opt_switch(tok, rec, "scheffe", 2, 0);
        o->sidak = opt_switch(tok, rec, "sidak", 2, 0);
    }
    const int tabulate = opt_switch(tok, rec, "tabulate", 1, is_oneway ? 0 : 1);
    int means = opt_switch(tok, rec, "means", 2, UNSET);
    int standard = opt_switch(tok, rec, "standard", 2, UNSET);
    int freq = opt_switch(tok, rec, "freq", 1, UNSET);
    const int obs = opt_switch(tok, rec, "obs", 1, UNSET);
    o->wrap = opt_switch(tok, rec, "wrap", 1, 0);
    o->missing = opt_switch(tok, rec, "missing", 2, 0);
    o->label = opt_switch(tok, rec, "label", 1, 1);
    o->aweight = true;
    if (rec->has_weight) o->aweight = opt_scale(tok, rec, WEIGHT_AW, 3) && rec->weight_kind == WEIGHT_AW;
    if (means == UNSET && standard == UNSET && freq == UNSET) {
        means = standard = freq = tabulate;
    } else {
        const bool any_on = means == 1 || standard == 1 || freq == 1;
        for (int *v : {&means, &standard, &freq})
            if (*v == UNSET) *v = any_on ? 0 : 1;
    }
    o->means = means;
    o->standard = standard;
    o->freq = freq;
    o->show_table = means || standard || freq || obs == 1;
    o->obs = obs == UNSET ? (o->show_table && rec->has_weight) : obs;
    o->run_anova = !two_groups && (o->anova || o->bonferroni || o->scheffe || o->sidak);
    return opt_check_leftover(tok, rec);
}

}  // namespace

int tabsum_run(const char *summ_name, int *pending) {
    ParseRecord *rec = &cmd_parse;
    const int saved_n = rec->nvars, saved0 = rec->vl_vr[0], saved1 = saved_n > 1 ? rec->vl_vr[1] : 0;
    auto restore = on_scope_exit([rec, saved_n, saved0, saved1] {
        rec->nvars = saved_n;
        rec->vl_vr[0] = saved0;
        if (saved_n > 1) rec->vl_vr[1] = saved1;
    });
    const bool is_oneway = summ_name[0] == 0;
    TabSumTable t;
    if (is_oneway) {
        t.summ_var = rec->vl_vr[0];
        t.gvar1 = rec->vl_vr[1];
        rec->vl_vr[0] = t.gvar1;
        rec->nvars = 1;
    } else {
        const int v = var_lookup(summ_name, VL_EXISTING, 0);
        if (v < 0) return -v;
        t.summ_var = v;
        t.gvar1 = rec->vl_vr[0];
        t.gvar2 = rec->nvars > 1 ? rec->vl_vr[1] : 0;
    }
    TabSumOptions o;
    if (int rc = parse_options(&o, is_oneway, t.gvar2 != 0)) return rc;
    t.str1 = vartype_is_string(cur_tables.typ[t.gvar1 - 1]);
    t.str2 = t.gvar2 && vartype_is_string(cur_tables.typ[t.gvar2 - 1]);
    t.missing = o.missing;
    t.weighted = rec->has_weight;
    t.aweight = o.aweight;
    if (int rc = tabsum_accumulate(&t)) return rc;
    rresult_reset();
    *pending = 0;
    if (t.cells.empty()) return note_no_observations();
    if (t.gvar2) return tabsum_twoway_table(&t, o);
    TabSumStats totals;
    double within = 0;
    if (int rc = tabsum_oneway_table(&t, o, &totals, &within)) return rc;
    if (o.run_anova) return anova(t, o, totals, within);
    return 0;
}
