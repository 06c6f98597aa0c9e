#include "engine/stats/tab_assoc.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma_dist.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/output/number_format.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int EXACT_MAX_ROWS = 20;
// Tables visited before the exact test gives up with a missing p.
constexpr long long EXACT_MAX_TABLES = 50000000;
// Relative slack (as a log) when comparing a table's probability with the
// observed one, so that ties are not lost to rounding.
constexpr double EXACT_REL_TOL = 1e-7;

double miss() { return system_missing; }

double num(const TabTable &t, int i, int j) { return t[static_cast<size_t>(i)][static_cast<size_t>(j)]; }

// Concordant (A) and discordant (D) weights of cell (i, j).
void concord(const TabTable &t, int R, int C, int i, int j, double *A, double *D) {
    double a = 0, d = 0;
    for (int k = 0; k < R; ++k)
        for (int l = 0; l < C; ++l) {
            if ((k > i && l > j) || (k < i && l < j)) a += num(t, k, l);
            else if ((k > i && l < j) || (k < i && l > j)) d += num(t, k, l);
        }
    *A = a;
    *D = d;
}

struct Enumerator {
    int R, C;
    std::vector<long long> rowrem, colrem;
    double lp_obs, base;  // base: log of the margins' factorial product over N!
    double p = 0;
    long long visited = 0;
    bool too_long = false;

    void row(int i, double lp) {
        if (too_long) return;
        if (i == R - 1) {
            double l = lp;
            for (int j = 0; j < C; ++j) l -= std::lgamma(static_cast<double>(colrem[static_cast<size_t>(j)]) + 1);
            if (++visited > EXACT_MAX_TABLES) {
                too_long = true;
                return;
            }
            if (l <= lp_obs + EXACT_REL_TOL) p += std::exp(base + l);
            return;
        }
        cell(i, 0, rowrem[static_cast<size_t>(i)], lp);
    }

    void cell(int i, int j, long long left, double lp) {
        if (too_long) return;
        if (j == C - 1) {
            if (left > colrem[static_cast<size_t>(j)]) return;
            colrem[static_cast<size_t>(j)] -= left;
            row(i + 1, lp - std::lgamma(static_cast<double>(left) + 1));
            colrem[static_cast<size_t>(j)] += left;
            return;
        }
        long long later = 0;
        for (int l = j + 1; l < C; ++l) later += colrem[static_cast<size_t>(l)];
        const long long lo = left - later > 0 ? left - later : 0;
        const long long hi = left < colrem[static_cast<size_t>(j)] ? left : colrem[static_cast<size_t>(j)];
        for (long long v = lo; v <= hi && !too_long; ++v) {
            colrem[static_cast<size_t>(j)] -= v;
            cell(i, j + 1, left - v, lp - std::lgamma(static_cast<double>(v) + 1));
            colrem[static_cast<size_t>(j)] += v;
        }
    }
};

}  // namespace

void tab_stat_line(const char *label, int label_width, int df, double value, double second, int kind) {
    const OutputStateGuard saved;
    char buf[FMT_RESULT_MAX + 1];
    if (label_width < 1) label_width = static_cast<int>(std::strlen(label));
    out_class = OUT_TEXT;
    if (df == TAB_STAT_NO_DF) {
        out_spaces(25 - label_width);
        out_tagl(label);
    } else {
        char d[16];
        std::snprintf(d, sizeof d, "%d", df);
        out_spaces(23 - label_width - static_cast<int>(std::strlen(d)));
        out_tagl(label);
        out_text("(");
        out_class = OUT_RESULT;
        out_text(d);
        out_class = OUT_TEXT;
        out_text(")");
    }
    out_text(" = ");
    if (kind == TAB_STAT_PONLY) {
        out_spaces(16);
        out_class = OUT_RESULT;
        out_text(format_number_to(buf, "%5.3f", second));
    } else {
        out_class = OUT_RESULT;
        out_text(format_number_to(buf, "%8.4f", value));
        if (second < system_missing) {
            out_class = OUT_TEXT;
            out_text(kind == TAB_STAT_ASE ? "  ASE = " : "   Pr = ");
            out_class = OUT_RESULT;
            out_text(format_number_to(buf, "%5.3f", second));
        }
    }
    out_newline();
}

TabChi2 tab_chi2(const TabTable &t, int R, int C, bool lr) {
    const double N = num(t, R, C);
    double s = 0;
    bool bad = false;
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) {
            const double n = num(t, i, j);
            const double e = num(t, R, j) * num(t, i, C) / N;
            if (lr) {
                if (n == 0) continue;
                const double l = std::log(n / e);
                if (!std::isfinite(l)) bad = true;
                s += n * l;
            } else {
                s += (n - e) * (n - e) / e;
            }
        }
    TabChi2 r;
    r.df = (R - 1) * (C - 1);
    r.stat = lr ? 2 * s : s;
    if (bad || !std::isfinite(r.stat)) r.stat = miss();
    r.p = r.stat < miss() ? chi2_tail(r.stat, r.df) : miss();
    return r;
}

double tab_cramers_v(const TabTable &t, int R, int C) {
    if (R == 2 && C == 2) {
        const double d = std::sqrt(num(t, 0, 2) * num(t, 1, 2) * num(t, 2, 0) * num(t, 2, 1));
        const double v = (num(t, 0, 0) * num(t, 1, 1) - num(t, 0, 1) * num(t, 1, 0)) / d;
        return std::isfinite(v) ? v : miss();
    }
    const TabChi2 c = tab_chi2(t, R, C, false);
    if (!(c.stat < miss())) return miss();
    const int m = (R < C ? R : C) - 1;
    const double v = safe_sqrt((c.stat / num(t, R, C)) / m);
    return std::isfinite(v) ? v : miss();
}

void tab_gamma(const TabTable &t, int R, int C, double *g, double *ase) {
    double P = 0, Q = 0;
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) {
            double A, D;
            concord(t, R, C, i, j, &A, &D);
            P += num(t, i, j) * A;
            Q += num(t, i, j) * D;
        }
    double s = 0;
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) {
            double A, D;
            concord(t, R, C, i, j, &A, &D);
            const double d = A * Q - D * P;
            s += num(t, i, j) * d * d;
        }
    *g = (P - Q) / (P + Q);
    *ase = 4 * std::sqrt(s) / ((P + Q) * (P + Q));
    if (!std::isfinite(*g)) *g = miss();
    if (!std::isfinite(*ase)) *ase = miss();
}

void tab_taub(const TabTable &t, int R, int C, double *tau, double *ase) {
    const double N = num(t, R, C);
    double P = 0, Q = 0, sr = 0, sc = 0;
    for (int i = 0; i < R; ++i) sr += num(t, i, C) * num(t, i, C);
    for (int j = 0; j < C; ++j) sc += num(t, R, j) * num(t, R, j);
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) {
            double A, D;
            concord(t, R, C, i, j, &A, &D);
            P += num(t, i, j) * A;
            Q += num(t, i, j) * D;
        }
    const double wr = N * N - sr, wc = N * N - sc, w = std::sqrt(wr * wc);
    const double tb = (P - Q) / w;
    double s = 0;
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) {
            double A, D;
            concord(t, R, C, i, j, &A, &D);
            const double v = (num(t, R, j) * wr + num(t, i, C) * wc) * tb + 2 * (A - D) * w;
            s += num(t, i, j) * v * v;
        }
    *tau = std::isfinite(tb) ? tb : miss();
    const double a = safe_sqrt(s - N * N * N * tb * tb * (wr + wc) * (wr + wc)) / (wr * wc);
    *ase = std::isfinite(a) && a < miss() ? a : miss();
}

int tab_exact_too_large() {
    error(134);
    const OutputStateGuard saved;
    out_class = OUT_ERROR;
    out_tagl("{p 0 4 2}\nThere are too many values in this table\n"
             "to compute the exact statistic in finite time.\n{p_end}\n");
    return 134;
}

int tab_exact(const TabTable &t, int R, int C, double *p, double *p1) {
    *p = miss();
    *p1 = miss();
    if (R > EXACT_MAX_ROWS) {
        const OutputStateGuard saved;
        out_class = OUT_ERROR;
        char msg[100];
        std::snprintf(msg, sizeof msg, "exceeded the maximum dimension, %d, for Fisher's exact test", EXACT_MAX_ROWS);
        out_text(msg);
        out_newline();
        return 149;
    }
    Enumerator e;
    e.R = R;
    e.C = C;
    double base = -std::lgamma(num(t, R, C) + 1);
    for (int i = 0; i < R; ++i) {
        e.rowrem.push_back(static_cast<long long>(num(t, i, C)));
        base += std::lgamma(num(t, i, C) + 1);
    }
    for (int j = 0; j < C; ++j) {
        e.colrem.push_back(static_cast<long long>(num(t, R, j)));
        base += std::lgamma(num(t, R, j) + 1);
    }
    double lp_obs = 0;
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) lp_obs -= std::lgamma(num(t, i, j) + 1);
    e.lp_obs = lp_obs;
    e.base = base;
    e.row(0, 0);
    if (!e.too_long) *p = e.p > 1 ? 1 : e.p;
    if (R == 2 && C == 2) {
        // One tail of the hypergeometric law of n(1,1), on the side the
        // observed cell lies from its expectation.
        const double r1 = num(t, 0, 2), c1 = num(t, 2, 0), N = num(t, 2, 2);
        const double n11 = num(t, 0, 0);
        const bool upper = n11 >= r1 * c1 / N;
        const double lo = std::fmax(0, r1 + c1 - N), hi = std::fmin(r1, c1);
        double s = 0;
        for (double x = lo; x <= hi; ++x) {
            if (upper ? x < n11 : x > n11) continue;
            const double l = std::lgamma(r1 + 1) + std::lgamma(N - r1 + 1) + std::lgamma(c1 + 1) +
                             std::lgamma(N - c1 + 1) - std::lgamma(N + 1) - std::lgamma(x + 1) -
                             std::lgamma(r1 - x + 1) - std::lgamma(c1 - x + 1) -
                             std::lgamma(N - r1 - c1 + x + 1);
            s += std::exp(l);
        }
        *p1 = s > 1 ? 1 : s;
    }
    return 0;
}
