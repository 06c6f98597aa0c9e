// Varimax and promax rotation of factor loadings (see the header).
#include "engine/stats/factor_rotation.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_ops.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/sym_eigen.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using Mat = std::vector<double>;

Mat zeros(int r, int c) { return Mat(static_cast<size_t>(r) * c, 0.0); }
double &at(Mat &a, int cols, int i, int j) { return a[static_cast<size_t>(i) * cols + j]; }
double at(const Mat &a, int cols, int i, int j) { return a[static_cast<size_t>(i) * cols + j]; }

// C (r x c) = A (r x k) B (k x c), all dense.
Mat mul(const Mat &a, const Mat &b, int r, int k, int c) {
    Mat out = zeros(r, c);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j) {
            double s = 0.0;
            for (int t = 0; t < k; ++t) s += at(a, k, i, t) * at(b, c, t, j);
            at(out, c, i, j) = s;
        }
    return out;
}

// A' B for A (r x k), B (r x c).
Mat tmul(const Mat &a, const Mat &b, int r, int k, int c) {
    Mat out = zeros(k, c);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < c; ++j) {
            double s = 0.0;
            for (int t = 0; t < r; ++t) s += at(a, k, t, i) * at(b, c, t, j);
            at(out, c, i, j) = s;
        }
    return out;
}

void trace_line(double criterion) {
    const OutputState saved = out_state_save();
    auto restore = on_scope_exit([&] { out_state_restore(saved); });
    char buf[64];
    std::snprintf(buf, sizeof buf, "%12.7f", criterion);
    out_class = OUT_TEXT;
    out_text("criterion = ");
    out_class = OUT_RESULT;
    out_text(buf);
    out_newline();
}

// Kaiser's closed-form angle for the column pair (j, j+1) of L, applied to T.
void pairwise_step(const Mat &L, Mat &T, int p, int m, int j) {
    double U = 0, V = 0, C = 0, D = 0;
    for (int i = 0; i < p; ++i) {
        const double x = at(L, m, i, j), y = at(L, m, i, j + 1);
        const double u = x * x - y * y, v = 2 * x * y;
        U += u;
        V += v;
        C += u * u - v * v;
        D += 2 * u * v;
    }
    const double num = D - 2 * U * V / p;
    const double den = C - (U * U - V * V) / p;
    double a;
    if (den == 0.0)
        a = num < 0 ? -kPi : kPi;
    else {
        a = std::atan(num / den);
        if (den < 0) a -= kPi;
    }
    const double s = std::sin(a / 4), c = std::sqrt(1 - s * s);
    for (int r = 0; r < m; ++r) {
        const double tj = at(T, m, r, j), tk = at(T, m, r, j + 1);
        at(T, m, r, j) = c * tj + s * tk;
        at(T, m, r, j + 1) = c * tk - s * tj;
    }
}

enum class Step { Done, Fewer, Failed };

// One varimax run on the first m columns of W (p x mw). Fewer: the
// gradient's cross product was singular.
Step varimax(const Mat &W, int p, int mw, int m, const RotationOpts &o, RotationResult *out,
             int *rc) {
    Mat Wm = zeros(p, m);
    for (int i = 0; i < p; ++i)
        for (int k = 0; k < m; ++k) at(Wm, m, i, k) = at(W, mw, i, k);
    Mat T = zeros(m, m);
    for (int k = 0; k < m; ++k) at(T, m, k, k) = 1.0;
    Mat L = Wm;
    double crit = 0.0;
    int n = 0, poll = 0;
    Mat G = zeros(m, m), vals(static_cast<size_t>(m));
    std::vector<double> d(static_cast<size_t>(m));
    for (;;) {
        if (break_poll(&poll) && out_break) {
            *rc = out_break;
            return Step::Failed;
        }
        for (int j = 0; j < m; ++j) {
            double s = 0.0;
            for (int i = 0; i < p; ++i) s += at(L, m, i, j) * at(L, m, i, j);
            d[static_cast<size_t>(j)] = s;
        }
        for (int k = 0; k < m; ++k)
            for (int j = 0; j < m; ++j) {
                double s = 0.0;
                for (int i = 0; i < p; ++i) {
                    const double l = at(L, m, i, j);
                    s += at(Wm, m, i, k) * l * (l * l - d[static_cast<size_t>(j)] / p);
                }
                at(G, m, k, j) = s;
            }
        Mat A = tmul(G, G, m, m, m);
        if (sym_eigen(m, A.data(), m, vals.data(), EigenSign::SumNonNegative) != 0) {
            *rc = ROT_RC_EIGEN_FAILED;
            return Step::Failed;
        }
        const double old = crit;
        if (vals[0] > 0 && m >= 3) {
            if (vals[static_cast<size_t>(m - 1)] <= 0) return Step::Fewer;
            double tr = 0.0;
            Mat R = zeros(m, m);
            for (int i = 0; i < m; ++i) {
                for (int k = 0; k < m; ++k) tr += at(A, m, i, k) * at(A, m, i, k) * std::sqrt(vals[static_cast<size_t>(k)]);
                for (int j = 0; j < m; ++j) {
                    double s = 0.0;
                    for (int k = 0; k < m; ++k)
                        s += at(A, m, i, k) * at(A, m, j, k) / std::sqrt(vals[static_cast<size_t>(k)]);
                    at(R, m, i, j) = s;
                }
            }
            crit = tr;
            if (o.trace) trace_line(crit);
            T = mul(G, R, m, m, m);
            L = mul(Wm, T, p, m, m);
        } else {
            for (int j = 0; j + 1 < m; ++j) {
                pairwise_step(L, T, p, m, j);
                L = mul(Wm, T, p, m, m);
            }
            if (m == 2) crit = 1.0;
        }
        ++n;
        if (n < ROT_MIN_ITERATIONS) continue;
        if (crit - old < o.ltolerance * crit || n >= ROT_MAX_ITERATIONS) break;
    }
    out->m = m;
    out->iterations = n;
    out->L = std::move(L);
    out->T = std::move(T);
    return Step::Done;
}

// Promax on the varimax solution in out->L: 0, 504 or 909.
int promax(int p, RotationResult *out, double power) {
    const int m = out->m;
    Mat &L = out->L;
    Mat P = L;
    for (double &x : P) x = x * std::pow(std::fabs(x), power - 1);
    Mat B = tmul(L, P, p, m, m);
    Mat LL = tmul(L, L, p, m, m), A = zeros(m, m);
    if (int rc = lu_invert(LL.data(), m, m, A.data())) return rc;
    B = mul(A, B, m, m, m);
    Mat BB = tmul(B, B, m, m, m);
    if (int rc = lu_invert(BB.data(), m, m, A.data())) return rc;
    Mat M2 = zeros(m, m);
    for (int k = 0; k < m; ++k) at(M2, m, k, k) = std::sqrt(at(A, m, k, k));
    out->M2 = mul(B, M2, m, m, m);
    L = mul(L, out->M2, p, m, m);
    return 0;
}

}  // namespace

int rotation_core(int p, int m, const double *Ld, int ld, const RotationOpts &o,
                  RotationResult *out) {
    const int mw = m;
    Mat W = zeros(p, mw);
    for (int i = 0; i < p; ++i)
        for (int k = 0; k < mw; ++k) at(W, mw, i, k) = Ld[static_cast<size_t>(i) * ld + k];
    std::vector<double> norms(static_cast<size_t>(p), 1.0);
    if (o.horst) {
        for (int i = 0; i < p; ++i) {
            double s = 0.0;
            for (int k = 0; k < mw; ++k) s += at(W, mw, i, k) * at(W, mw, i, k);
            norms[static_cast<size_t>(i)] = std::sqrt(s);
            // A zero row has nothing to normalise and stays zero.
            if (s > 0)
                for (int k = 0; k < mw; ++k) at(W, mw, i, k) /= norms[static_cast<size_t>(i)];
        }
    }
    for (;;) {
        int rc = 0;
        const Step st = varimax(W, p, mw, m, o, out, &rc);
        if (st == Step::Failed) return rc;
        if (st == Step::Done) break;
        if (m <= 1 || !o.from_factor) {
            err_line("cannot rotate", 0);
            return ROT_RC_CANNOT_ROTATE;
        }
        out_text("cannot rotate");
        out_text("; attempting fewer factors");
        out_newline();
        --m;
    }
    if (o.horst)
        for (int i = 0; i < p; ++i)
            if (norms[static_cast<size_t>(i)] > 0)
                for (int k = 0; k < out->m; ++k) at(out->L, out->m, i, k) *= norms[static_cast<size_t>(i)];
    if (o.method == ROT_PROMAX) return promax(p, out, o.power);
    return 0;
}

namespace {

// The options both rotation commands share; the leftover check is the
// caller's.
RotationOpts read_rotation_options(ParseRecord *rec) {
    RotationOpts o;
    const bool vmax = opt_switch(&cmd_tok, rec, "varimax", 1, 0) != 0;
    double power = ROT_PROMAX_POWER_DEFAULT;
    bool pmax = opt_numbers(&cmd_tok, rec, "promax", 1, &power, 1, true) == 1;
    if (!pmax) pmax = opt_switch(&cmd_tok, rec, "promax", 1, 0) != 0;
    o.method = (!vmax && pmax) ? ROT_PROMAX : ROT_VARIMAX;
    if (num_is_missing_or_nan(power)) power = ROT_PROMAX_POWER_DEFAULT;
    o.power = power < ROT_PROMAX_POWER_MIN ? ROT_PROMAX_POWER_MIN : power;
    o.horst = opt_switch(&cmd_tok, rec, "horst", 1, 0) != 0;
    o.horst = opt_switch(&cmd_tok, rec, "kaiser", 4, 0) != 0 || o.horst;
    double ltol = ROT_LTOLERANCE_DEFAULT;
    if (opt_numbers(&cmd_tok, rec, "ltolerance", 1, &ltol, 1, true) == 1) o.ltolerance = ltol;
    o.trace = opt_switch(&cmd_tok, rec, "trace", 1, 0) != 0;
    return o;
}

int rotate_mat_worker() {
    std::string src = tok_get(&cmd_tok, tok_delims);
    if (src.empty()) return error(198);
    matrix_namespace = MATNS_PLAIN;
    MatrixView v;
    if (!matrix_find(src.c_str(), &v)) return err_matrix_not_found(src.c_str());
    if (v.rows >= matsize || v.cols >= matsize) return error(908);
    if (v.rows < v.cols) return error(503);
    if (int rc = matrix_check_nomissing(&v, false, "_rotate_mat")) return rc;
    std::string newL, newT;
    if (int rc = matop_read_target(&newL)) return rc;
    if (int rc = matop_read_target(&newT)) return rc;
    if (newL == src || newT == src || newL == newT) return error(198);

    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    const RotationOpts o = read_rotation_options(rec);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    DenseMatrix ld;
    if (int rc = matop_read(src.c_str(), &ld)) return rc;
    RotationResult res;
    if (int rc = rotation_core(ld.rows, ld.cols, ld.d.data(), ld.cols, o, &res)) return rc;

    // The user's matrices of the new names are replaced only once both
    // results are stored.
    DenseMatrix L, T;
    L.rows = ld.rows;
    L.cols = T.rows = T.cols = res.m;
    L.d = std::move(res.L);
    T.d = std::move(res.T);
    L.rn = stripe_default("r", L.rows);
    L.cn = stripe_default("c", L.cols);
    T.rn = stripe_default("r", T.rows);
    T.cn = stripe_default("c", T.cols);
    if (int rc = matop_store_scratch("<rotL>", L)) return rc;
    if (int rc = matop_store_scratch("<rotT>", T)) {
        matrix_namespace = MATNS_PLAIN;
        matrix_drop_name("<rotL>");
        return rc;
    }
    matop_commit({{newL, "<rotL>"}, {newT, "<rotT>"}});
    return 0;
}

}  // namespace

int rotate_mat_cmd(int) {
    // The factor results are never touched here (the core works on a copy),
    // so a failure has only r() to clear.
    const int rc = rotate_mat_worker();
    if (rc != 0) rresult_reset();
    return rc;
}
