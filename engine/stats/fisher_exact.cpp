#include "engine/stats/fisher_exact.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"
#include "engine/stats/weighted_sums.h"

namespace {

constexpr int RC_DIMENSION = 149;
constexpr int RC_ZERO_MARGIN = 2001;
constexpr int RC_MEMORY = 910;
constexpr int RC_OVERFLOW = 1400;
// Relative slack of the 2 x 2 kernel comparison (2^-47).
constexpr double KERNEL_REL_TOL = 7.105427357601002e-15;
// Past values closer than this (relatively) are one path with a count.
constexpr double MERGE_TOL = 100 * DBL_EPSILON;
// Absolute slack (sqrt of epsilon) of "no more probable than observed".
constexpr double OBS_TOL = 1.4901161193847656e-08;
constexpr int PROGRESS_WRAP = 1000000;

double lng1(double x) { return num_lngamma(x + 1); }

void error_text(const char *text) {
    out_line_break();
    OutputStateGuard guard;
    out_class = OUT_ERROR;
    out_text(text);
}

int memory_limit(int ws_mult) {
    out_line_break();
    OutputStateGuard guard;
    out_class = OUT_ERROR;
    out_apply_class();
    char line[64];
    std::snprintf(line, sizeof line, "{cmd:exact(%d)};\n", ws_mult);
    out_tagl("{p}\n");
    out_tagl("exceeded memory limits using\n");
    out_tagl(line);
    out_tagl("try again with larger {it:#}; see\n");
    out_tagl("{cmd:help} {help tabulate} for details\n");
    out_tagl("{p_end}\n");
    return RC_MEMORY;
}

// Paths into one node: past value -> number of merged paths.
using PastTree = std::map<double, uint64_t>;
using NodeKey = std::vector<int32_t>;

struct Network {
    std::vector<double> L;  // ln k!, k = 0..max total
    int ws_mult = 1;
    bool show = true;
    int n = 0;  // rows (entries of a node)
    double obs = 0, D = 0;
    CompSum sum;
    int poll = 0;
    std::map<NodeKey, PastTree> next;
    std::map<NodeKey, std::pair<double, double>> bounds;
    int64_t past_count = 0, progress_units = 0, progress_millions = 0;

    double lnf(int64_t k) const {
        return k < static_cast<int64_t>(L.size()) ? L[static_cast<size_t>(k)] : lng1(static_cast<double>(k));
    }

    int add_past(const NodeKey &key, uint64_t f, double P) {
        auto found = next.find(key);
        if (found == next.end()) {
            if (static_cast<int64_t>(next.size()) >= FISHER_NODES_PER_UNIT * ws_mult) return memory_limit(ws_mult);
            found = next.emplace(key, PastTree{}).first;
        }
        PastTree &tree = found->second;
        auto it = tree.lower_bound(P);
        for (int side = 0; side < 2; ++side) {
            auto cand = it;
            if (side == 1) {
                if (cand == tree.begin()) break;
                --cand;
            } else if (cand == tree.end()) {
                continue;
            }
            const double Q = cand->first;
            double d = std::fabs(Q - P);
            if (std::fabs(Q) > DBL_EPSILON) d /= std::fabs(Q);
            if (d < MERGE_TOL) {
                if (cand->second > UINT64_MAX - f) {
                    error_text("integer overflow due to large frequencies\n");
                    return RC_OVERFLOW;
                }
                cand->second += f;
                return 0;
            }
        }
        if (++past_count > FISHER_PAST_PER_UNIT * ws_mult) return memory_limit(ws_mult);
        tree.emplace_hint(it, P, f);
        if (show && ++progress_units == PROGRESS_WRAP) {
            progress_units = 0;
            ++progress_millions;
            char line[80];
            std::snprintf(line, sizeof line, "{col 11}exceeding %dx10^6 enumerations\n",
                          static_cast<int>(progress_millions));
            out_tagl(line);
            out_flush();
        }
        return 0;
    }

    // Children of one node: rows keep X[i] of R[i] for the columns after
    // this one, which takes R[i] - X[i].
    struct Stage {
        int Cs;
        const std::vector<int> *rest;  // remaining column totals, ascending
        int64_t Trem;
        double LT, SC;
    };

    // A node's paths in ascending past value, with running sums of
    // f e^(P - top) so that the paths whose every completion counts (a
    // prefix) are summed in one step.
    struct Paths {
        std::vector<double> P;
        std::vector<uint64_t> f;
        std::vector<double> cum;  // cum[i] = sum over entries before i
        double top = 0;
    };

    int child(const Stage &s, const NodeKey &R, const NodeKey &X, const Paths &paths) {
        double A = L[static_cast<size_t>(s.Cs)], B = s.LT;
        for (int m = 0; m < n; ++m) {
            A -= L[static_cast<size_t>(R[m] - X[m])];
            B -= L[static_cast<size_t>(X[m])];
        }
        const bool last = s.rest->size() == 1;
        double LP = B, SP = B;
        NodeKey sorted;
        if (!last) {
            sorted = X;
            std::sort(sorted.begin(), sorted.end());
            auto b = bounds.find(sorted);
            if (b == bounds.end()) {
                if (static_cast<int64_t>(bounds.size()) >= FISHER_BOUNDS_PER_UNIT * ws_mult)
                    return memory_limit(ws_mult);
                std::vector<int> a(sorted.begin(), sorted.end());
                // ln n! is superadditive, so no completion has
                // sum ln x_ij! above the rows' own sum ln a_i!.
                double rows = 0;
                for (int v : a) rows += L[static_cast<size_t>(v)];
                const double least = s.SC - rows > 0 ? s.SC - rows : 0.0;
                b = bounds.emplace(sorted, std::make_pair(fisher_max_closed(a, *s.rest, L), least)).first;
            }
            LP = b->second.first;
            SP = b->second.second;
        }
        if (break_poll(&poll) && out_break) return out_break;
        const auto first_kept = std::partition_point(paths.P.begin(), paths.P.end(),
                                                     [&](double P) { return LP + (P + A) < obs; });
        const size_t counted = static_cast<size_t>(first_kept - paths.P.begin());
        if (counted > 0) sum.add(paths.cum[counted] * safe_exp(B + A + paths.top - D));
        if (last) return 0;
        // Paths from here on reach the observed value whatever the
        // completion, and count for nothing.
        const auto first_dropped = std::partition_point(paths.P.begin() + static_cast<std::ptrdiff_t>(counted),
                                                        paths.P.end(), [&](double P) { return SP + (P + A) < obs; });
        const size_t kept_end = static_cast<size_t>(first_dropped - paths.P.begin());
        for (size_t e = counted; e < kept_end; ++e) {
            if (break_poll(&poll) && out_break) return out_break;
            if (int rc = add_past(sorted, paths.f[e], paths.P[e] + A)) return rc;
        }
        return 0;
    }

    int expand(const Stage &s, const NodeKey &R, const PastTree &tree) {
        Paths paths;
        paths.top = tree.empty() ? 0 : tree.rbegin()->first;
        paths.cum.push_back(0);
        for (const auto &[P, f] : tree) {
            paths.P.push_back(P);
            paths.f.push_back(f);
            paths.cum.push_back(paths.cum.back() + static_cast<double>(f) * safe_exp(P - paths.top));
        }
        NodeKey X(static_cast<size_t>(n));
        // Depth-first over rows; a = placed in this column so far, kept =
        // sum of X so far.
        std::vector<int64_t> placed(static_cast<size_t>(n + 1), 0), kept(static_cast<size_t>(n + 1), 0);
        std::vector<int64_t> hi(static_cast<size_t>(n), 0);
        int i = 0;
        auto range = [&](int row, int64_t *lo, int64_t *up) {
            *lo = std::max<int64_t>(0, R[row] + placed[row] - s.Cs);
            *up = std::min<int64_t>(R[row], s.Trem - kept[row]);
        };
        int64_t lo0, up0;
        range(0, &lo0, &up0);
        if (lo0 > up0) return 0;
        X[0] = static_cast<int32_t>(lo0);
        hi[0] = up0;
        while (i >= 0) {
            placed[i + 1] = placed[i] + (R[i] - X[i]);
            kept[i + 1] = kept[i] + X[i];
            if (i == n - 1) {
                if (int rc = child(s, R, X, paths)) return rc;
            } else {
                int64_t lo, up;
                range(i + 1, &lo, &up);
                if (lo <= up) {
                    ++i;
                    X[i] = static_cast<int32_t>(lo);
                    hi[i] = up;
                    continue;
                }
            }
            // next value at this level, or back up
            while (i >= 0 && X[i] >= hi[i]) --i;
            if (i >= 0) ++X[i];
        }
        return 0;
    }
};

int progress(bool show, const char *fmt, int value) {
    if (!show) return 0;
    OutputStateGuard guard;
    out_class = OUT_TEXT;
    char line[80];
    std::snprintf(line, sizeof line, fmt, value);
    out_tagl(line);
    return out_flush();
}

int run_network(const TabTable &t, int r, int c, int ws_mult, bool show, double *p) {
    std::vector<int> R, C;
    for (int i = 0; i < r; ++i) R.push_back(static_cast<int>(t[i][c]));
    for (int j = 0; j < c; ++j) C.push_back(static_cast<int>(t[r][j]));
    for (int v : R)
        if (v <= 0) return RC_ZERO_MARGIN;
    for (int v : C)
        if (v <= 0) return RC_ZERO_MARGIN;
    std::sort(R.begin(), R.end());
    std::sort(C.begin(), C.end());
    Network net;
    net.ws_mult = ws_mult;
    net.show = show;
    net.n = r;
    const int M = std::max(R.back(), C.back());
    net.L.assign(static_cast<size_t>(M) + 1, 0.0);
    for (int i = 2; i <= M; ++i) net.L[static_cast<size_t>(i)] = net.L[static_cast<size_t>(i) - 1] + safe_ln(i);

    double S = 0;
    for (int v : C) S += net.L[static_cast<size_t>(v)];
    // The observed value in the table's own order, so that a permuted table
    // rounds the same way up to the sorted margins.
    double X = OBS_TOL;
    for (int j = 0; j < c; ++j)
        for (int i = 0; i < r; ++i) X -= net.L[static_cast<size_t>(t[i][j])];
    net.obs = S + X;
    const int64_t N = static_cast<int64_t>(t[r][c]);
    double D = lng1(static_cast<double>(N));
    for (int v : R) D -= net.L[static_cast<size_t>(v)];
    net.D = D;

    if (int rc = net.add_past(NodeKey(R.begin(), R.end()), 1, 0.0)) return rc;
    if (show) {
        out_line_break();
        progress(show, "{text}Enumerating sample-space combinations:\n", 0);
        progress(show, "{text}stage %d:{col 11}enumerations = 1\n", c);
    }
    int64_t T = N;
    double SC = S;
    for (int s = 0; c - s > 1; ++s) {
        const int k = c - s;
        T -= C[static_cast<size_t>(s)];
        SC -= net.L[static_cast<size_t>(C[static_cast<size_t>(s)])];
        const std::vector<int> rest(C.begin() + s + 1, C.end());
        Network::Stage st{C[static_cast<size_t>(s)], &rest, T, net.lnf(T), SC};
        std::map<NodeKey, PastTree> cur;
        cur.swap(net.next);
        net.bounds.clear();
        net.past_count = net.progress_units = net.progress_millions = 0;
        progress(show, "{text}stage %d:", k - 1);
        for (const auto &[key, tree] : cur) {
            if (break_poll(&net.poll) && out_break) return out_break;
            if (int rc = net.expand(st, key, tree)) return rc;
        }
        if (show && net.progress_millions >= 1) {
            char line[96];
            std::snprintf(line, sizeof line, "{col 11}enumerations = %dx10^6 + %%d\n",
                          static_cast<int>(net.progress_millions));
            progress(show, line, static_cast<int>(net.progress_units));
        } else {
            progress(show, "{col 11}enumerations = %d\n", static_cast<int>(net.progress_units));
        }
    }
    if (out_break) return out_break;
    const double v = net.sum.value();
    *p = v > 1 ? 1 : v;
    return 0;
}

}  // namespace

double fisher_max_closed(const std::vector<int> &a, const std::vector<int> &c, const std::vector<double> &lnfact) {
    const int m = static_cast<int>(c.size());
    const int cmax = c.back();
    auto L = [&](int64_t k) {
        return k < static_cast<int64_t>(lnfact.size()) ? lnfact[static_cast<size_t>(k)] : lng1(static_cast<double>(k));
    };
    std::vector<int64_t> rows(a.begin(), a.end());
    if (c.front() != cmax) {
        int64_t total = 0;
        for (int v : a) total += v;
        rows.push_back(static_cast<int64_t>(m) * cmax - total);
    }
    double S1 = 0, S2 = 0, S3 = 0;
    for (int64_t ai : rows) {
        const int64_t q = ai / m, e = ai - m * q;
        S1 += L(q);
        if (e > 0 && q > 0) S2 += static_cast<double>(e) * safe_ln(static_cast<double>(q + 1));
    }
    for (int cj : c) S3 += L(cmax - cj) + L(cj);
    return S3 - (S2 + m * S1);
}

int fisher_exact_2x2(const TabTable &t, double *p, double *p1) {
    const double a = t[0][0], r0 = t[0][2], r1 = t[1][2], c0 = t[2][0], c1 = t[2][1], N = t[2][2];
    double D = lng1(N) - lng1(r0) - lng1(r1);
    if (D < 0) D = 0;
    auto K = [&](double x00) {
        const double x01 = r0 - x00, x10 = c0 - x00, x11 = r1 - x10;
        const double k0 = lng1(c0) - lng1(x00) - lng1(x10);
        const double k1 = lng1(c1) - lng1(x01) - lng1(x11);
        return std::max(0.0, k0) + std::max(0.0, k1);
    };
    const double threshold = K(a) * (1 + KERNEL_REL_TOL);
    double two = 0, lower = 0, upper = 0;
    int poll = 0;
    for (double x = std::min(r0, c0); x >= std::max(0.0, r0 + c0 - N); --x) {
        if (break_poll(&poll) && out_break) return out_break;
        const double k = K(x);
        const double q = safe_exp(k - D);
        if (k <= threshold) two += q;
        // The one-sided p is the whole tail, probable tables included.
        if (x <= a) lower += q;
        if (x >= a) upper += q;
    }
    const double E = c0 * r0 / N;
    double one;
    if (E > a) one = lower;
    else if (E < a) one = upper;
    else one = lower < upper ? lower : upper;
    *p = two > 1 ? 1 : two;
    *p1 = one > 1 ? 1 : one;
    return 0;
}

int fisher_exact_rxc(const TabTable &t, int R, int C, int ws_mult, bool nolog, double *p) {
    if (R > FISHER_MAX_DIM || C > FISHER_MAX_DIM) {
        out_line_break();
        OutputStateGuard guard;
        out_class = OUT_ERROR;
        char msg[100];
        std::snprintf(msg, sizeof msg, "exceeded the maximum dimension, %d, for Fisher's exact test", FISHER_MAX_DIM);
        out_text(msg);
        out_newline();
        return RC_DIMENSION;
    }
    if (R <= C) return run_network(t, R, C, ws_mult, !nolog, p);
    TabTable tt(static_cast<size_t>(C) + 1, std::vector<double>(static_cast<size_t>(R) + 1));
    for (int i = 0; i <= R; ++i)
        for (int j = 0; j <= C; ++j) tt[j][i] = t[i][j];
    return run_network(tt, C, R, ws_mult, !nolog, p);
}
