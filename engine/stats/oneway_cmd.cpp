#include "engine/stats/oneway_cmd.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_gamma_dist.h"
#include "engine/interp/errors.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/stats/tab_blocks.h"
#include "engine/stats/weighted_sums.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int MAX_GROUPS = 800;

struct Cell {
    CompSum w, wx;
    int count = 0;
    double mean = 0, ss = 0, n = 0;
};

void num(const char *fmt, double x) {
    char buf[FMT_RESULT_MAX + 1];
    out_class = OUT_RESULT;
    out_text(format_number_to(buf, fmt, x));
}

void text(const char *t) {
    out_class = OUT_TEXT;
    out_text(t);
}

void int_col(int v) {
    char b[32];
    std::snprintf(b, sizeof b, "%7d", v);
    out_class = OUT_RESULT;
    out_text(b);
}

}  // namespace

int tabsum_run(const char *summ_name, int *pending) {
    ParseRecord *rec = &cmd_parse;
    Tokenizer *tok = &cmd_tok;
    if (summ_name[0]) return error(198);
    const int yvar = rec->vl_vr[0], gvar = rec->vl_vr[1];
    const int anova = opt_switch(tok, rec, "anova", 1, 1);
    const bool missing = opt_switch(tok, rec, "missing", 2, 0);
    if (rec->has_weight) weight_assume_note(rec, WEIGHT_AW);
    if (int rc = opt_check_leftover(tok, rec)) return rc;
    DsaStore *s = dsa_current;
    TabValues groups;
    groups.init(gvar, MAX_GROUPS);
    std::vector<Cell> cells;
    std::vector<int> cell_of;
    const int saved_n = rec->nvars;
    rec->nvars = 1;  // only the factor decides which observations are missing
    const int last = rec->in_last < cur_N ? rec->in_last : cur_N;
    std::vector<std::pair<int, double>> used;
    int rc = 0;
    for (int i = rec->in_first; i <= last; ++i) {
        double w = 0;
        rec->vl_vr[0] = gvar;
        const int r = tab_obs_weight(missing, i, &w);
        rec->vl_vr[0] = yvar;
        if (r < 0) continue;
        if (r > 0) {
            rc = r;
            break;
        }
        const double y = dsa_get_num(s, yvar, i);
        if (!(y < system_missing)) continue;
        const int k = groups.index_of(i);
        if (k < 0) {
            rc = -k;
            break;
        }
        if (static_cast<int>(cells.size()) <= k) cells.resize(static_cast<size_t>(k) + 1);
        cells[static_cast<size_t>(k)].w.add(w);
        cells[static_cast<size_t>(k)].wx.add(w * y);
        ++cells[static_cast<size_t>(k)].count;
        used.emplace_back(i, w);
    }
    rec->nvars = saved_n;
    if (rc) return rc;
    rresult_reset();
    *pending = 0;
    if (used.empty()) return note_no_observations();
    const bool aw = rec->has_weight && rec->weight_kind == WEIGHT_AW;
    CompSum tw, twx;
    int count = 0;
    for (Cell &c : cells) {
        tw.add(c.w.value());
        twx.add(c.wx.value());
        count += c.count;
    }
    // Analytic weights are rescaled to sum to the number of observations.
    const double scale = aw ? count / tw.value() : 1.0;
    const double grand = twx.value() / tw.value();
    for (Cell &c : cells) c.mean = c.wx.value() / c.w.value();
    std::vector<CompSum> css(cells.size());
    CompSum sst;
    for (const auto &[obs, w] : used) {
        const double y = dsa_get_num(s, yvar, obs);
        const int k = groups.index_of(obs);
        const double d = y - cells[static_cast<size_t>(k)].mean;
        css[static_cast<size_t>(k)].add(w * scale * d * d);
        const double g = y - grand;
        sst.add(w * scale * g * g);
    }
    double rss = 0, N = 0;
    for (size_t k = 0; k < cells.size(); ++k) {
        Cell &c = cells[k];
        c.ss = css[k].value();
        c.n = rec->has_weight && !aw ? std::floor(c.w.value() + 0.5) : c.count;
        rss += c.ss;
        N += c.n;
    }
    const double SST = sst.value();
    // Bartlett's test over the cells with positive variance.
    double Nb = 0, P = 0, L = 0, Rs = 0;
    int kb = 0, singles = 0, multiples = 0;
    for (const Cell &c : cells) {
        if (c.n < 2) {
            ++singles;
            continue;
        }
        const double s2 = c.ss / (c.n - 1);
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
    const double miss = system_missing;
    const double mss = SST - rss;
    const int df_m = static_cast<int>(cells.size()) - 1;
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
    if (!anova || out_quiet_level >= QUIET_QUIETLY) return 0;
    const OutputState saved = out_state_save();
    out_newline();
    out_class = OUT_TEXT;
    out_spaces(24);
    text("Analysis of Variance\n");
    text("    Source              SS         df      MS            F     Prob > F");
    out_newline();
    out_tagl("{hline 72}\n");
    text("Between groups");
    out_spaces(5);
    num("%11.0g", mss);
    int_col(df_m);
    out_spaces(2);
    num("%11.0g", msb);
    if (F < miss) {
        out_spaces(2);
        num("%8.2f", F);
        out_spaces(4);
        num("%7.4f", pF);
    }
    out_newline();
    text(" Within groups");
    out_spaces(5);
    num("%11.0g", rss);
    int_col(static_cast<int>(df_r));
    out_spaces(2);
    num("%11.0g", msw);
    out_newline();
    out_class = OUT_TEXT;
    out_tagl("{hline 72}\n");
    text("    Total     ");
    out_spaces(5);
    num("%11.0g", SST);
    int_col(static_cast<int>(df_t));
    out_spaces(2);
    num("%11.0g", mst);
    out_newline();
    if (dfb != 0) {
        out_newline();
        text("Bartlett's test for equal variances:  chi2(");
        char b[16];
        std::snprintf(b, sizeof b, "%d", dfb);
        out_class = OUT_RESULT;
        out_text(b);
        text(") = ");
        num("%8.4f", chi2b);
        text("  Prob>chi2 = ");
        num("%5.3f", pb);
        out_newline();
    }
    if (singles || multiples) {
        out_newline();
        text("note: Bartlett's test performed on cells with positive variance:\n");
        char b[100];
        if (singles) {
            std::snprintf(b, sizeof b, "      %d %s-observation cells not used\n", singles, "single");
            text(b);
        }
        if (multiples) {
            std::snprintf(b, sizeof b, "      %d %s-observation cells not used\n", multiples, "multiple");
            text(b);
        }
    }
    out_state_restore(saved);
    return out_break;
}
