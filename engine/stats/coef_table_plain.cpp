#include "engine/stats/coef_table_plain.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_normal.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/output/number_format.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int LABEL_WIDTH = 12;
constexpr int VCETYPE_CENTRE = 18;
constexpr int LEVEL_PAD = 7;
constexpr int BETA_PAD = 21;
constexpr int BETA_ROW_PAD = 16;
constexpr double STAT_SHOWN_MAX = 9999;

void text(const char *t) {
    out_class = OUT_TEXT;
    out_text(t);
}

void num(const char *fmt, double x) {
    char buf[FMT_RESULT_MAX + 1];
    out_class = OUT_RESULT;
    out_text(format_number_to(buf, fmt, x));
}

void label(const char *name) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%12s ", abbrev_varname(name, LABEL_WIDTH));
    text(buf);
    out_tagl("{c |}");
}

void header(const CoefTable &t, bool z) {
    out_tagl("{hline 13}{c TT}{hline 64}\n");
    const size_t vlen = std::strlen(t.vcetype);
    if (vlen > 0) {
        out_spaces(LABEL_WIDTH + 1);
        out_tagl("{c |}");
        out_spaces(VCETYPE_CENTRE - static_cast<int>(vlen / 2));
        text(t.vcetype);
        out_newline();
    }
    label(t.depvar);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%11s", t.title);
    text(buf);
    const char letter = z ? 'z' : 't';
    std::snprintf(buf, sizeof buf, "   Std. Err.      %c    P>|%c|", letter, letter);
    text(buf);
    if (t.beta) {
        out_spaces(BETA_PAD);
        text("Beta");
    } else {
        char lev[40];
        level_text(lev, t.level);
        out_spaces(LEVEL_PAD - static_cast<int>(std::strlen(lev)));
        std::snprintf(buf, sizeof buf, "[%s%% Conf. Interval]", lev);
        text(buf);
    }
    out_newline();
    out_tagl("{hline 13}{c +}{hline 64}\n");
}

}  // namespace

int coef_table_plain(const CoefTable &t) {
    const bool z = t.df < 0 || num_is_missing_or_nan(t.df);
    const double p = t.level / 100;
    const double crit = z ? inv_normal_cdf(1 - (1 - p) / 2) : t_inv_two_tailed(p, t.df);
    header(t, z);
    for (int j = 0; j < t.k; ++j) {
        const std::string &name = (*t.names)[static_cast<size_t>(j)];
        if (t.eform && name == "_cons") continue;
        label(name.c_str());
        out_spaces(2);
        const double b = t.b[j];
        const double v = t.V[static_cast<size_t>(j) * static_cast<size_t>(t.k) + static_cast<size_t>(j)];
        if ((t.omitted && t.omitted[j]) || (b == 0 && !(v > 0 && v < system_missing))) {
            text(t.omitted && t.omitted[j] ? "(omitted)" : "(dropped)");
            out_newline();
            continue;
        }
        double se = system_missing, stat = system_missing, pv = system_missing;
        double lo = system_missing, hi = system_missing;
        if (v > 0 && v < system_missing) {
            se = std::sqrt(v);
            stat = b / se;
            pv = z ? 2 * normal_cdf(-std::fabs(stat)) : t_prob_two_tailed(stat, t.df);
            if (std::fabs(stat) > STAT_SHOWN_MAX) stat = system_missing;
            lo = b - crit * se;
            hi = b + crit * se;
        }
        double shown = b;
        if (t.eform) {
            shown = std::exp(b);
            if (se < system_missing) se = shown * se;
            lo = lo < system_missing ? std::exp(lo) : lo;
            hi = hi < system_missing ? std::exp(hi) : hi;
        }
        num("%9.0g", shown);
        out_spaces(2);
        num("%9.0g", se);
        out_spaces(1);
        num("%8.2f", stat);
        out_spaces(3);
        num("%5.3f", pv);
        if (t.beta) {
            if (name != "_cons") {
                out_spaces(BETA_ROW_PAD);
                num("%9.0g", t.beta[j]);
            }
        } else {
            out_spaces(4);
            num("%9.0g", lo);
            out_spaces(3);
            num("%9.0g", hi);
        }
        out_newline();
        if (out_break) return out_break;
    }
    out_tagl("{hline 13}{c BT}{hline 64}\n");
    return out_break;
}
