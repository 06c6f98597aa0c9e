#include "engine/matrix/inversion.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "console/frontend.h"
#include "engine/interp/output_prims.h"
#include "engine/system/settings.h"

double sweep_tolerance = SWEEP_TOLERANCE_DEFAULT;
int sweep_order_mode = 1;
int ridge_used = 0;

namespace {

enum : unsigned char { NOT_SWEPT = 0, SWEPT = 1, DROPPED = 2 };

struct SweepState {
    double *w;
    int ld;
    int s;   // block start
    int n;
    std::vector<unsigned char> status;

    double &at(int i, int j) { return w[static_cast<long>(s + i) * ld + (s + j)]; }
    // Only the upper triangle is kept while sweeping; the element below the
    // diagonal equals the stored one when both indices are on the same side
    // of the sweep and its negative otherwise.
    double full(int i, int j) {
        if (i <= j) return at(i, j);
        double x = at(j, i);
        return (status[i] == SWEPT) == (status[j] == SWEPT) ? x : -x;
    }
};

void sweep_pivot(SweepState &st, int k) {
    const double p = st.at(k, k);
    for (int i = 0; i < st.n; ++i) {
        if (i == k) continue;
        const double f = st.full(i, k) / p;
        for (int j = i; j < st.n; ++j) {
            if (j == k) continue;
            st.at(i, j) -= f * st.full(k, j);
        }
    }
    for (int i = 0; i < k; ++i) st.at(i, k) = -st.at(i, k) / p;
    for (int j = k + 1; j < st.n; ++j) st.at(k, j) = st.at(k, j) / p;
    st.at(k, k) = 1.0 / p;
    st.status[k] = st.status[k] == SWEPT ? NOT_SWEPT : SWEPT;
}

}  // namespace

int sweep_invert_ld(double *work, int ld, int from, int to, const int *order, int last) {
    const int n = to - from + 1;
    if (n <= 0) return 0;
    SweepState st{work, ld, from, n, std::vector<unsigned char>(static_cast<size_t>(n), NOT_SWEPT)};
    std::vector<double> tol(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double &d = st.at(i, i);
        if (d < 0) d = 0.0;
        if (d == 0.0) tol[static_cast<size_t>(i)] = sweep_tolerance;
        else tol[static_cast<size_t>(i)] = std::fmax(sweep_tolerance * d, SWEEP_TOLERANCE_MIN);
    }
    int norder = 0;
    while (order != nullptr && order[norder] != -1) ++norder;
    std::vector<unsigned char> handled(static_cast<size_t>(n), 0);
    for (int t = 0; t < n; ++t) {
        pump_gui_events();
        if (out_break) return out_break;
        int k;
        if (sweep_order_mode == 0) {
            k = t;
        } else if (t < norder) {
            k = order[t] - from;
        } else if (last >= 0 && t == n - 1) {
            k = last - from;
        } else {
            k = -1;
            double best = 0;
            for (int i = 0; i < n; ++i) {
                if (handled[static_cast<size_t>(i)] || i == last - from) continue;
                if (k < 0 || st.at(i, i) > best) {
                    k = i;
                    best = st.at(i, i);
                }
            }
        }
        if (k < 0 || k >= n) continue;
        handled[static_cast<size_t>(k)] = 1;
        // An unordered comparison (NaN) counts as large enough.
        if (!(st.at(k, k) < tol[static_cast<size_t>(k)])) {
            sweep_pivot(st, k);
        } else {
            st.status[static_cast<size_t>(k)] = DROPPED;
            for (int i = 0; i < k; ++i) st.at(i, k) = 0.0;
            for (int j = k; j < n; ++j) st.at(k, j) = 0.0;
        }
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) st.at(j, i) = st.at(i, j);
    return out_break;
}

int sweep_invert(double *work, int from, int to, const int *order, int last) {
    return sweep_invert_ld(work, matsize, from, to, order, last);
}

int invsym_ridge(double *work, int ld, int from, int to, int last) {
    ridge_used = 0;
    const size_t size = static_cast<size_t>(to + 1) * static_cast<size_t>(ld);
    std::vector<double> saved(work, work + size);
    double c = 1.0;
    for (;;) {
        if (int rc = sweep_invert_ld(work, ld, from, to, nullptr, last)) return rc;
        bool ok = true;
        for (int i = from; i <= to; ++i)
            if (work[static_cast<size_t>(i) * ld + i] == 0.0 && saved[static_cast<size_t>(i) * ld + i] != 0.0)
                ok = false;
        pump_gui_events();
        if (ok || out_break) return out_break;
        std::memcpy(work, saved.data(), size * sizeof(double));
        for (int i = from; i <= to; ++i) {
            double &d = work[static_cast<size_t>(i) * ld + i];
            d += std::fabs(d) * c;
        }
        c *= 2;
        ridge_used = 1;
    }
}

int lu_decompose(double *a, int ld, int n, int *perm, int *parity, double *scale) {
    auto A = [&](int i, int j) -> double & { return a[static_cast<long>(i) * ld + j]; };
    for (int i = 0; i < n; ++i) {
        double big = 0;
        for (int j = 0; j < n; ++j) big = std::fmax(big, std::fabs(A(i, j)));
        if (big == 0.0) return 504;
        scale[i] = 1.0 / big;
    }
    *parity = 1;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = A(i, j);
            for (int m = 0; m < i; ++m) sum -= A(i, m) * A(m, j);
            A(i, j) = sum;
        }
        int piv = j;
        double big = -1;
        for (int i = j; i < n; ++i) {
            double sum = A(i, j);
            for (int m = 0; m < j; ++m) sum -= A(i, m) * A(m, j);
            A(i, j) = sum;
            const double t = scale[i] * std::fabs(sum);
            if (t >= big) {
                big = t;
                piv = i;
            }
        }
        if (piv != j) {
            for (int m = 0; m < n; ++m) std::swap(A(piv, m), A(j, m));
            *parity = -*parity;
            scale[piv] = scale[j];
        }
        perm[j] = piv;
        if (A(j, j) == 0.0) return 504;
        for (int i = j + 1; i < n; ++i) A(i, j) /= A(j, j);
    }
    return 0;
}

int lu_invert(const double *a, int ld, int n, double *out) {
    std::vector<double> lu(static_cast<size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) lu[static_cast<size_t>(i) * n + j] = a[static_cast<long>(i) * ld + j];
    std::vector<int> perm(static_cast<size_t>(n));
    std::vector<double> scale(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    int parity = 1;
    if (int rc = lu_decompose(lu.data(), n, n, perm.data(), &parity, scale.data())) return rc;
    auto L = [&](int i, int j) { return lu[static_cast<size_t>(i) * n + j]; };
    for (int c = 0; c < n; ++c) {
        std::fill(b.begin(), b.end(), 0.0);
        b[static_cast<size_t>(c)] = 1.0;
        int first = -1;
        for (int i = 0; i < n; ++i) {
            const int ip = perm[static_cast<size_t>(i)];
            double v = b[static_cast<size_t>(ip)];
            b[static_cast<size_t>(ip)] = b[static_cast<size_t>(i)];
            if (first >= 0) {
                for (int m = first; m < i; ++m) v -= L(i, m) * b[static_cast<size_t>(m)];
            } else if (v != 0.0) {
                first = i;
            }
            b[static_cast<size_t>(i)] = v;
        }
        for (int i = n - 1; i >= 0; --i) {
            double v = b[static_cast<size_t>(i)];
            for (int m = i + 1; m < n; ++m) v -= L(i, m) * b[static_cast<size_t>(m)];
            b[static_cast<size_t>(i)] = v / L(i, i);
        }
        for (int i = 0; i < n; ++i) out[static_cast<long>(i) * ld + c] = b[static_cast<size_t>(i)];
    }
    return 0;
}
