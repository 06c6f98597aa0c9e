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
#include "engine/stats/fisher_exact.h"
#include "engine/system/numeric_limits.h"

namespace {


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

int tab_exact(const TabTable &t, int R, int C, int ws_mult, bool nolog, double *p, double *p1) {
    *p = miss();
    *p1 = miss();
    if (R == 2 && C == 2) return fisher_exact_2x2(t, p, p1);
    return fisher_exact_rxc(t, R, C, ws_mult, nolog, p);
}
