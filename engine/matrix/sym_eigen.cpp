#include "engine/matrix/sym_eigen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"

namespace {

constexpr int JACOBI_SWEEPS_MAX = 100;

int read_target(std::string *name) {
    *name = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(name->c_str(), true)) return rc;
    return reserved_name_check(name->c_str());
}

}  // namespace

int sym_eigen(int n, double *a, int ld, double *values, EigenSign sign_rule) {
    std::vector<double> m(static_cast<size_t>(n) * n), v(static_cast<size_t>(n) * n, 0.0);
    auto M = [&](int i, int j) -> double & { return m[static_cast<size_t>(i) * n + j]; };
    auto V = [&](int i, int j) -> double & { return v[static_cast<size_t>(i) * n + j]; };
    for (int i = 0; i < n; ++i) {
        V(i, i) = 1.0;
        for (int j = 0; j < n; ++j) M(i, j) = a[static_cast<size_t>(i >= j ? i : j) * ld + (i >= j ? j : i)];
    }
    bool converged = n < 2;
    for (int sweep = 0; sweep < JACOBI_SWEEPS_MAX && !converged; ++sweep) {
        double off = 0, total = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) (i == j ? total : off) += M(i, j) * M(i, j);
        total += off;
        if (off == 0.0 || off <= 1e-30 * total) {
            converged = true;
            break;
        }
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q) {
                if (M(p, q) == 0.0) continue;
                // The rotation that zeroes (p, q), chosen with |t| <= 1 for
                // stability (Rutishauser).
                const double theta = (M(q, q) - M(p, p)) / (2.0 * M(p, q));
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                for (int k = 0; k < n; ++k) {
                    const double mkp = M(k, p), mkq = M(k, q);
                    M(k, p) = c * mkp - s * mkq;
                    M(k, q) = s * mkp + c * mkq;
                }
                for (int k = 0; k < n; ++k) {
                    const double mpk = M(p, k), mqk = M(q, k);
                    M(p, k) = c * mpk - s * mqk;
                    M(q, k) = s * mpk + c * mqk;
                }
                for (int k = 0; k < n; ++k) {
                    const double vkp = V(k, p), vkq = V(k, q);
                    V(k, p) = c * vkp - s * vkq;
                    V(k, q) = s * vkp + c * vkq;
                }
            }
    }
    if (!converged) return 430;
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return M(x, x) > M(y, y); });
    for (int j = 0; j < n; ++j) {
        const int src = order[static_cast<size_t>(j)];
        values[j] = M(src, src);
        double sign = 1.0;
        if (sign_rule == EigenSign::SumNonNegative) {
            double sum = 0;
            for (int i = 0; i < n; ++i) sum += V(i, src);
            if (sum < 0) sign = -1.0;
        } else {
            int big = 0;
            for (int i = 1; i < n; ++i)
                if (std::fabs(V(i, src)) > std::fabs(V(big, src))) big = i;
            if (V(big, src) < 0) sign = -1.0;
        }
        for (int i = 0; i < n; ++i) a[static_cast<size_t>(i) * ld + j] = sign * V(i, src) + 0.0;
    }
    return 0;
}

int matrix_symeigen_cmd() {
    std::string x, vals;
    if (int rc = read_target(&x)) return rc;
    if (int rc = read_target(&vals)) return rc;
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0) return error(198);
    std::string a = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(a.c_str(), true)) return rc;
    matrix_namespace = MATNS_PLAIN;
    MatrixView v;
    if (!matrix_find(a.c_str(), &v)) return err_matrix_not_found(a.c_str());
    if (tok_get(&cmd_tok, tok_delims)[0] != '\0') return error(198);
    if (!matrix_view_is_symmetric(&v)) return error(505);
    if (int rc = matrix_check_nomissing(&v, true, "matrix symeigen")) return rc;
    const int n = v.rows;
    std::vector<double> d(static_cast<size_t>(n) * n), values(static_cast<size_t>(n));
    matrix_view_to_dense(&v, d.data());
    // Only the lower triangle counts.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) d[static_cast<size_t>(i) * n + j] = d[static_cast<size_t>(j) * n + i];
    if (int rc = sym_eigen(n, d.data(), n, values.data())) return error(rc);
    Stripe rows;
    if (stripe_get(a.c_str(), 10, &rows) != 0 || static_cast<int>(rows.size()) != n) rows = stripe_default("r", n);
    const Stripe cols = stripe_default("e", n);
    matrix_drop_name("<mat1>");
    matrix_drop_name("<mat2>");
    matrix_namespace = MATNS_PLAIN;
    if (!matrix_put_dense("<mat1>", d.data(), n, n) || !matrix_put_dense("<mat2>", values.data(), 1, n)) return 950;
    if (stripe_put("<mat1>", 10, rows) || stripe_put("<mat1>", 11, cols) ||
        stripe_put("<mat2>", 10, stripe_default("r", 1)) || stripe_put("<mat2>", 11, cols))
        return 950;
    matrix_move(x.c_str(), "<mat1>");
    matrix_move(vals.c_str(), "<mat2>");
    return out_break;
}
