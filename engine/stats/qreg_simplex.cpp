#include "engine/stats/qreg_simplex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/output/number_format.h"

namespace {

// Solves A z = rhs (k x k, row-major) by Gaussian elimination with partial
// pivoting; transpose solves A' z = rhs. False when A is singular.
bool lin_solve(std::vector<double> A, int k, std::vector<double> rhs, bool transpose, std::vector<double> *z) {
    const size_t K = static_cast<size_t>(k);
    if (transpose)
        for (size_t i = 0; i < K; ++i)
            for (size_t j = i + 1; j < K; ++j) std::swap(A[i * K + j], A[j * K + i]);
    for (size_t c = 0; c < K; ++c) {
        size_t best = c;
        for (size_t r = c + 1; r < K; ++r)
            if (std::fabs(A[r * K + c]) > std::fabs(A[best * K + c])) best = r;
        if (A[best * K + c] == 0) return false;
        if (best != c) {
            for (size_t j = 0; j < K; ++j) std::swap(A[c * K + j], A[best * K + j]);
            std::swap(rhs[c], rhs[best]);
        }
        for (size_t r = c + 1; r < K; ++r) {
            const double f = A[r * K + c] / A[c * K + c];
            if (f == 0) continue;
            for (size_t j = c; j < K; ++j) A[r * K + j] -= f * A[c * K + j];
            rhs[r] -= f * rhs[c];
        }
    }
    z->assign(K, 0.0);
    for (size_t c = K; c-- > 0;) {
        double t = rhs[c];
        for (size_t j = c + 1; j < K; ++j) t -= A[c * K + j] * (*z)[j];
        (*z)[c] = t / A[c * K + c];
    }
    return true;
}

struct Solver {
    const QregProblem &p;
    QregResult &res;
    std::vector<double> B;          // basis rows
    std::vector<int8_t> sign;       // +1, -1, 0 in the basis
    double acc;

    const double *row(size_t i) const { return p.x + i * static_cast<size_t>(p.k); }
    double wt(size_t i) const { return p.w ? p.w[i] : 1.0; }
    double psi(int s) const { return s > 0 ? p.q : s < 0 ? p.q - 1 : 0; }

    void load_basis() {
        const size_t K = static_cast<size_t>(p.k);
        B.assign(K * K, 0.0);
        for (size_t h = 0; h < K; ++h) std::copy(row(static_cast<size_t>(res.basis[h])), row(static_cast<size_t>(res.basis[h])) + K, B.begin() + static_cast<long>(h * K));
    }

    // The first k independent rows in data order, by elimination against
    // the rows already taken.
    bool start_basis() {
        const size_t K = static_cast<size_t>(p.k);
        std::vector<double> ech;          // reduced rows
        std::vector<size_t> piv;          // their pivot columns
        res.basis.clear();
        int counter = 0;
        for (size_t i = 0; i < p.n && res.basis.size() < K; ++i) {
            if (break_poll(&counter) && out_break) return false;
            std::vector<double> v(row(i), row(i) + K);
            for (size_t h = 0; h < piv.size(); ++h) {
                const double f = v[piv[h]] / ech[h * K + piv[h]];
                if (f != 0)
                    for (size_t j = 0; j < K; ++j) v[j] -= f * ech[h * K + j];
            }
            size_t best = 0;
            for (size_t j = 1; j < K; ++j)
                if (std::fabs(v[j]) > std::fabs(v[best])) best = j;
            if (!(std::fabs(v[best]) > acc)) continue;
            ech.insert(ech.end(), v.begin(), v.end());
            piv.push_back(best);
            res.basis.push_back(static_cast<int32_t>(i));
        }
        return res.basis.size() == K;
    }

    // b from the basis rows fitted exactly; false when singular.
    bool fit_basis() {
        const size_t K = static_cast<size_t>(p.k);
        load_basis();
        std::vector<double> rhs(K);
        for (size_t h = 0; h < K; ++h) rhs[h] = p.y[res.basis[h]];
        return lin_solve(B, p.k, rhs, false, &res.b);
    }

    // Residuals, signs, objective (compensated) and gradient at b.
    void evaluate() {
        const size_t K = static_cast<size_t>(p.k);
        sign.assign(p.n, 0);
        res.r.assign(p.n, 0.0);
        res.g.assign(K, 0.0);
        double sum = 0, comp = 0;
        std::vector<uint8_t> in_basis(p.n, 0);
        for (int32_t t : res.basis) in_basis[static_cast<size_t>(t)] = 1;
        for (size_t i = 0; i < p.n; ++i) {
            const double *x = row(i);
            double fit = 0;
            for (size_t j = 0; j < K; ++j) fit += x[j] * res.b[j];
            const double r = p.y[i] - fit;
            res.r[i] = r;
            if (in_basis[i]) continue;
            sign[i] = r >= 0 ? 1 : -1;
            const double add = r * psi(sign[i]) * wt(i) - comp;
            const double t = sum + add;
            comp = (t - sum) - add;
            sum = t;
            const double gw = wt(i) * psi(sign[i]);
            for (size_t j = 0; j < K; ++j) res.g[j] += gw * x[j];
        }
        res.sum_adev = sum;
    }

    void log_iteration(int n) {
        if (!p.log) return;
        char line[80];
        std::snprintf(line, sizeof line, "Iteration %2d: sum of abs. weighted deviations = ", n);
        out_class = OUT_TEXT;
        out_text(line);
        out_class = OUT_RESULT;
        out_text(format_number("%10.0g", res.sum_adev));
        out_newline();
        if (!p.trace) return;
        for (int j = 0; j < p.k; ++j) {
            out_text(j % 5 == 0 ? "            " : "  ");
            out_text(format_number("%9.0g", res.b[static_cast<size_t>(j)]));
            if (j % 5 == 4 || j == p.k - 1) out_newline();
        }
    }

    int iterate() {
        const size_t K = static_cast<size_t>(p.k);
        int n = 1;
        res.convcode = QREG_CONV_STOPPED;
        std::vector<double> d, delta, c(p.n);
        struct Brk {
            double step;
            size_t i;
            double slope;
        };
        std::vector<Brk> brk;
        bool limit = true;
        while (n <= p.iterate) {
            evaluate();
            log_iteration(n);
            if (out_break) return out_break;
            if (!lin_solve(B, p.k, res.g, true, &d)) return error(2001);
            // Gains of letting each basis row leave zero upwards (+1) or
            // downwards (-1); at most one of the two is positive.
            int best = -1, e = 0;
            double D = 0;
            for (size_t t = 0; t < K; ++t) {
                const double w = wt(static_cast<size_t>(res.basis[t]));
                const double up = -d[t] - w * p.q, down = d[t] - w * (1 - p.q);
                const double gain = up > down ? up : down;
                if (gain >= acc && (best < 0 || gain >= D)) best = static_cast<int>(t), D = gain, e = up > down ? 1 : -1;
            }
            if (best < 0) {
                res.convcode = QREG_CONV_OPTIMAL;
                limit = false;
                break;
            }
            std::vector<double> unit(K, 0.0);
            unit[static_cast<size_t>(best)] = e;
            if (!lin_solve(B, p.k, unit, false, &delta)) return error(2001);
            // Along b - tau delta the residuals move at rate x delta;
            // each reaching zero adds w |rate| to the slope.
            brk.clear();
            int counter = 0;
            for (size_t i = 0; i < p.n; ++i) {
                if (break_poll(&counter) && out_break) return out_break;
                if (sign[i] == 0) continue;
                const double *x = row(i);
                double ci = 0;
                for (size_t j = 0; j < K; ++j) ci += x[j] * delta[j];
                c[i] = ci;
                if (ci * sign[i] < -acc) brk.push_back(Brk{-res.r[i] / ci, i, wt(i) * std::fabs(ci)});
            }
            if (brk.empty()) {
                limit = false;
                break;
            }
            std::sort(brk.begin(), brk.end(), [](const Brk &a, const Brk &b) { return a.step < b.step; });
            double slope = 0;
            size_t enter = brk.size();
            for (size_t m = 0; m < brk.size(); ++m) {
                slope += brk[m].slope;
                if (slope >= D) {
                    enter = m;
                    break;
                }
            }
            if (enter == brk.size()) {
                enter = 0;
                for (size_t m = 0; m < brk.size(); ++m)
                    if (brk[m].step > 0) {
                        enter = m;
                        break;
                    }
                out_class = OUT_TEXT;
                if (p.log) out_text("(small step)\n");
            } else if (slope - D < acc && p.log) {
                out_class = OUT_TEXT;
                out_text("note:  alternate solutions exist\n");
            }
            res.basis[static_cast<size_t>(best)] = static_cast<int32_t>(brk[enter].i);
            if (!fit_basis()) return error(2001);
            ++n;
        }
        res.ic = n;
        if (limit && n > p.iterate) res.convcode = QREG_CONV_LIMIT;
        return 0;
    }
};

}  // namespace

int qreg_solve(const QregProblem &p, QregResult *res) {
    Solver s{p, *res, {}, {}, p.accuracy};
    for (int attempt = 1;; ++attempt) {
        if (!s.start_basis()) return out_break ? out_break : error(2001);
        bool fits = s.fit_basis();
        if (fits) {
            s.evaluate();
            for (int32_t t : res->basis)
                if (std::fabs(res->r[static_cast<size_t>(t)]) >= s.acc) fits = false;
        }
        if (fits) break;
        s.acc *= 10;
        if (s.acc > QREG_ACCURACY_MAX || attempt == QREG_START_TRIES) {
            out_tagl("{error}{p}initial solution could not be found; try increasing {bf:wlsiter()}{p_end}\n");
            out_flush();
            return 491;
        }
    }
    res->accuracy = s.acc;
    if (int rc = s.iterate()) return rc;
    // The coefficients of the final basis, without the drift of the steps.
    if (!s.fit_basis()) return error(2001);
    s.evaluate();
    return 0;
}
