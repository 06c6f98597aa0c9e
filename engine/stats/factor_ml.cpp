// Maximum-likelihood factor analysis (see the header).
#include "engine/stats/factor_ml.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/data/pool.h"
#include "engine/expr/math_kernels.h"
#include "engine/expr/num_gamma_dist.h"
#include "engine/expr/rng_kiss32.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/inversion.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/stored_results.h"
#include "engine/matrix/sym_eigen.h"
#include "engine/output/number_format.h"
#include "engine/stats/factor_analysis.h"
#include "engine/stats/ml_maximize.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "engine/system/sort_tiebreak.h"

namespace {

constexpr char SAVED_NAME[] = "facml";
constexpr int16_t SAVED_TAG = 3;
constexpr int16_t TAG_NONE = -1;
constexpr double BOUND_GAP = 2e-5;
constexpr double STEP_LARGE = 2;
constexpr double STEP_SCALE_MIN = 0.01;
constexpr double STEP_SHRINK = 1 - 1e-5;
constexpr double PROTECT_PSI_MIN = 0.0005;
constexpr double PROTECT_SAME = 1e-4;
constexpr int VERSION_KISS_START = 900;
constexpr int SORTSEED_DRAW_MAX = 4095;
constexpr double SORTSEED_DRAW_SCALE = 4096;
constexpr int LEGACY_CHI2_0 = 3, LEGACY_DF_0 = 4, LEGACY_CHI2_1 = 5, LEGACY_DF_1 = 6;

using Mat = std::vector<double>;

// What replay needs of the maximisation.
struct FactorMlSaved {
    double maximum = 0;
    int32_t state = 0;
    int32_t iterations = 0;
};

struct MlModel {
    FactorRecord *rec = nullptr;
    const Mat *co = nullptr;
    int p = 0;
    Mat W, theta;     // eigenvectors and eigenvalues of the last evaluation
};

void put(int cls, const char *t) {
    out_class = cls;
    out_text(t);
}

bool converged(const MaximizeOpts &mo) { return mo.state == ML_STATE_COEF || mo.state == ML_STATE_LL; }

// Eigen decomposition of Ψ^-½ R Ψ^-½: 0 or the eigen routine's code.
int scaled_eigen(const Mat &co, int p, const double *psi, Mat *W, Mat *theta) {
    W->assign(static_cast<size_t>(p) * p, 0.0);
    theta->assign(static_cast<size_t>(p), 0.0);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j)
            (*W)[static_cast<size_t>(i) * p + j] = co[static_cast<size_t>(i) * p + j] / std::sqrt(psi[i] * psi[j]);
    return sym_eigen(p, W->data(), p, theta->data(), EigenSign::SumNonNegative);
}

// Generalized inverse of a times v.
Mat ginv_times(const Mat &a, const double *v, int p) {
    Mat inv = a;
    sweep_invert_ld(inv.data(), p, 0, p - 1, nullptr, -1);
    Mat s(static_cast<size_t>(p), 0.0);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) s[static_cast<size_t>(i)] += inv[static_cast<size_t>(i) * p + j] * v[j];
    return s;
}

// The step safeguard: on return H and g are such that H⁻g is a step that
// keeps every ψ inside [0, 1]; a ψ at a bound that the Newton step pushes
// out is frozen (its row and column of H zeroed). A Newton step that is
// too long or not downhill gives way to steepest descent.
void ml_step(MlModel *m, const double *psi, double *g, Mat a, double *H) {
    const int p = m->p;
    int state = 1;
    // Cleared once per step: a frozen ψ has a zero step on the passes that
    // follow, which must not hide that it sits at its bound.
    m->rec->heywood = 0;
    for (;;) {
        const Mat s = ginv_times(a, g, p);
        for (size_t i = 0; i < a.size(); ++i) H[i] = a[i];
        bool redo = false;
        for (int i = 0; i < p; ++i) {
            const double si = s[static_cast<size_t>(i)];
            if ((psi[i] < BOUND_GAP && si > 0) || (1 - psi[i] < BOUND_GAP && si < 0)) {
                m->rec->heywood = 1;
                if (H[static_cast<size_t>(i) * p + i] > 0) redo = true;
                for (int j = 0; j < p; ++j) H[static_cast<size_t>(i) * p + j] = H[static_cast<size_t>(j) * p + i] = 0;
            }
        }
        if (redo) {
            a.assign(H, H + static_cast<size_t>(p) * p);
            continue;
        }
        if (state == 1)
            for (int i = 0; i < p; ++i)
                if (std::fabs(s[static_cast<size_t>(i)]) > STEP_LARGE) state = 2;
        double c = 1;
        for (int i = 0; i < p; ++i) {
            if (!(H[static_cast<size_t>(i) * p + i] > 0)) continue;
            const double si = s[static_cast<size_t>(i)];
            if (si > 0 && psi[i] / si < c) c = psi[i] / si;
            if (si < 0 && -(1 - psi[i]) / si < c) c = -(1 - psi[i]) / si;
        }
        double slope = 0;
        for (int i = 0; i < p; ++i)
            if (H[static_cast<size_t>(i) * p + i] > 0) slope += g[i] * c * s[static_cast<size_t>(i)];
        if (state == 2 || (state == 1 && (slope <= 0 || c < STEP_SCALE_MIN))) {
            double gag = 0, gg = 0;
            for (int i = 0; i < p; ++i) {
                gg += g[i] * g[i];
                for (int j = 0; j < p; ++j) gag += g[i] * H[static_cast<size_t>(i) * p + j] * g[j];
            }
            const double kappa = gg > 0 && gag > 0 ? gag / gg : 1.0;
            std::fill(a.begin(), a.end(), 0.0);
            for (int i = 0; i < p; ++i) a[static_cast<size_t>(i) * p + i] = kappa;
            state = 3;
            continue;
        }
        if (c < 1)
            for (int i = 0; i < p; ++i) g[i] *= c * STEP_SHRINK;
        return;
    }
}

int ml_eval(MaximizeOpts *o, const double *psi, double *f, double *g, double *H, int) {
    MlModel *m = static_cast<MlModel *>(o->model);
    FactorRecord *rec = m->rec;
    const int p = m->p, k = rec->k;
    ++rec->evaluations;
    for (int i = 0; i < p; ++i)
        if (!(psi[i] > 0) || psi[i] > 1) {
            *f = 2 * rec->best;
            return out_break;
        }
    if (int rc = scaled_eigen(*m->co, p, psi, &m->W, &m->theta)) return rc;
    double F = 0;
    for (int j = k; j < p; ++j) {
        const double t = m->theta[static_cast<size_t>(j)];
        if (!(t > 0)) {
            *f = 2 * rec->best;
            return out_break;
        }
        F += t - std::log(t) - 1;
    }
    F *= rec->N / 2;
    if (rec->evaluations == 1 || F < rec->best) rec->best = F;
    *f = F;
    for (int i = 0; i < p; ++i) {
        double s = 0;
        for (int j = k; j < p; ++j) {
            const double w = m->W[static_cast<size_t>(i) * p + j];
            s += (1 - m->theta[static_cast<size_t>(j)]) * w * w;
        }
        g[i] = s / psi[i];
    }
    Mat a(static_cast<size_t>(p) * p);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) {
            double b = 0;
            for (int t = 0; t < k; ++t) b += m->W[static_cast<size_t>(i) * p + t] * m->W[static_cast<size_t>(j) * p + t];
            const double x = ((i == j ? 1.0 : 0.0) - b) / std::sqrt(psi[i] * psi[j]);
            a[static_cast<size_t>(i) * p + j] = x * x;
        }
    ml_step(m, psi, g, std::move(a), H);
    return out_break;
}

void adjusted_message(int k) {
    char buf[32];
    put(OUT_TEXT, "number of factors adjusted to ");
    std::snprintf(buf, sizeof buf, "%d", k);
    put(OUT_RESULT, buf);
}

// Maximisation from start, repeated with one factor fewer while a run of
// defaulted factors does not converge in its limited iterations.
int run_max(MlModel *m, MaximizeOpts *mo, const Mat &start, Mat *psi) {
    FactorRecord *rec = m->rec;
    const int p = m->p;
    Mat g(static_cast<size_t>(p)), H(static_cast<size_t>(p) * p);
    for (;;) {
        *psi = start;
        rec->evaluations = 0;
        const bool limited = rec->factors_defaulted && rec->k >= 2;
        const int saved_iter = mo->max_iter;
        if (limited) mo->max_iter = FACTOR_ML_LIMITED_ITER;
        mo->k = p;
        mo->model = m;
        const int rc = maximize_loglik(mo, ml_eval, psi->data(), g.data(), H.data());
        mo->max_iter = saved_iter;
        if (rc > 0) {
            est_clear_all();
            return rc;
        }
        if (limited) {
            if (!converged(*mo)) {
                out_newline();
                --rec->k;
                adjusted_message(rec->k);
                if (mo->log) out_newline();
                continue;
            }
        } else if (!converged(*mo)) {
            out_class = OUT_ERROR;
            if (!mo->log) out_text(", ");
            out_text("convergence not achieved\n");
            out_flush();
        }
        return 0;
    }
}

void random_start(Mat *psi) {
    if (version_in_force < VERSION_KISS_START) sortseed_range(1, SORTSEED_DRAW_MAX);
    for (double &x : *psi)
        x = version_in_force < VERSION_KISS_START ? sortseed_next() / SORTSEED_DRAW_SCALE : kiss32_uniform();
}

// Restarts: try 0 from the given start, tries 1..n from random points; the
// start of the best maximum becomes *best_start.
int ml_protect(MlModel *m, MaximizeOpts *mo, Mat *best_start, int *count) {
    FactorRecord *rec = m->rec;
    double best = -system_missing;
    bool have = false;
    char buf[64];
    for (int i = 0; i <= rec->protect; ++i) {
        int poll = 0;
        break_poll_pump(&poll);
        if (out_break) return out_break;
        put(OUT_TEXT, "Likelihood verification ");
        std::snprintf(buf, sizeof buf, "%d", i);
        put(OUT_RESULT, buf);
        if (mo->trace) out_newline();
        out_flush();
        Mat start = *best_start;
        if (i == 0) {
            for (double &x : start)
                if (x < PROTECT_PSI_MIN) x = PROTECT_PSI_MIN;
        } else {
            random_start(&start);
            rec->factors_defaulted = 0;
        }
        const int saved_iter = mo->max_iter;
        const bool saved_log = mo->log;
        mo->max_iter = FACTOR_ML_PROTECT_ITER;
        mo->log = mo->trace;
        Mat psi;
        const int rc = run_max(m, mo, start, &psi);
        mo->max_iter = saved_iter;
        mo->log = saved_log;
        if (rc) return rc;
        if (!converged(*mo) && !mo->trace) continue;
        if (!mo->trace) {
            put(OUT_TEXT, ", maximum = ");
            put(OUT_RESULT, format_number_to(buf, "%9.4f", mo->maximum));
            out_newline();
            out_flush();
        }
        const double cur = mo->maximum;
        if (!have || cur > best + PROTECT_SAME) {
            ++*count;
            *best_start = start;
            best = cur;
            have = true;
        } else if (cur < best - PROTECT_SAME) {
            ++*count;
        }
    }
    return 0;
}

void test_line(int k, const char *what, int df, double chi2) {
    char buf[64];
    put(OUT_TEXT, "Test: ");
    std::snprintf(buf, sizeof buf, "%2d", k);
    put(OUT_RESULT, buf);
    std::snprintf(buf, sizeof buf, " vs. %-4s factors.  Chi2(", what);
    put(OUT_TEXT, buf);
    std::snprintf(buf, sizeof buf, "%4d", df);
    put(OUT_RESULT, buf);
    put(OUT_TEXT, ") = ");
    put(OUT_RESULT, format_number_to(buf, "%7.2f", chi2));
    put(OUT_TEXT, ", Prob > chi2 = ");
    put(OUT_RESULT, format_number_to(buf, "%7.4f", df > 0 ? chi2_tail(chi2, df) : system_missing));
    out_newline();
}

int lr_tests(const FactorRecord &rec, double maximum, bool notable) {
    const int p = rec.p, k = rec.k;
    const double N = rec.N;
    if (!notable) out_newline();
    const double chi2_0 = 2 * (maximum - rec.ll_0);
    const int df_0 = p * k;
    rresult_set_scalar("chi2_0", chi2_0, STAMP_VISIBLE);
    rresult_set_scalar("df_0", df_0, STAMP_VISIBLE);
    legacy_result_slots[LEGACY_CHI2_0] = chi2_0;
    legacy_result_slots[LEGACY_DF_0] = df_0;
    if (!notable) test_line(k, "no", df_0, chi2_0);
    const double chi2_1 = -2 * maximum * (N - (5.0 + 2 * p) / 6 - 2.0 * k / 3) / N;
    const int df_1 = ((p - k) * (p - k) - p - k) / 2;
    rresult_set_scalar("chi2_1", chi2_1, STAMP_VISIBLE);
    rresult_set_scalar("df_1", df_1, STAMP_VISIBLE);
    legacy_result_slots[LEGACY_CHI2_1] = chi2_1;
    legacy_result_slots[LEGACY_DF_1] = df_1;
    if (!notable) {
        test_line(k, "more", df_1, chi2_1);
        if (df_1 < 1 || rec.heywood) put(OUT_TEXT, "note: Above tests may not apply, see manual.\n");
    }
    int poll = 0;
    break_poll_pump(&poll);
    return out_break;
}

}  // namespace

int factor_ml_fit(FactorRecord *rec, MaximizeOpts *mo, const std::vector<double> &co, int f_bound,
                  std::vector<double> *psi, std::vector<double> *ld, std::vector<double> *ev, int *differing) {
    const int p = rec->p;
    MlModel m;
    m.rec = rec;
    m.co = &co;
    m.p = p;
    const double f = f_bound;
    const int k_max = static_cast<int>(f + 0.5 - std::sqrt(0.25 + 2 * f));
    if (k_max < rec->k) {
        rec->k = k_max < 0 ? 0 : k_max;
        adjusted_message(rec->k);
        out_newline();
    }
    Mat start = *psi;
    *differing = 0;
    if (rec->protect < 0) random_start(&start);
    else if (rec->protect > 0)
        if (int rc = ml_protect(&m, mo, &start, differing)) return rc;
    int poll = 0;
    break_poll_pump(&poll);
    if (out_break) return out_break;
    if (*differing >= 2) {
        out_newline();
        put(OUT_TEXT, "Differing maxima obtained.\n");
        out_newline();
    }
    if (int rc = run_max(&m, mo, start, psi)) return rc;
    const int k = rec->k;
    rec->k_rotated = k;
    Mat W, theta;
    if (int rc = scaled_eigen(co, p, psi->data(), &W, &theta)) return rc;
    ld->assign(static_cast<size_t>(p) * k, 0.0);
    ev->assign(static_cast<size_t>(p), system_missing);
    for (int j = 0; j < k; ++j) {
        const double t = theta[static_cast<size_t>(j)];
        const double r = t > 1 ? std::sqrt(t - 1) : 0.0;
        double var = 0;
        for (int i = 0; i < p; ++i) {
            const double l = std::sqrt((*psi)[static_cast<size_t>(i)]) * W[static_cast<size_t>(i) * p + j] * r;
            (*ld)[static_cast<size_t>(i) * k + j] = l;
            var += l * l;
        }
        (*ev)[static_cast<size_t>(j)] = var;
    }
    FactorMlSaved saved;
    saved.maximum = mo->maximum;
    saved.state = mo->state;
    saved.iterations = mo->iterations;
    void *obj = pool_replace(SAVED_NAME, MATNS_ESTIMATION, p, SAVED_TAG, TAG_NONE, static_cast<int32_t>(sizeof saved));
    if (obj == nullptr) {
        est_clear_all();
        return 950;
    }
    std::memcpy(obj, &saved, sizeof saved);
    return 0;
}

int factor_ml_report(FactorRecord *rec, const MaximizeOpts &mo, const std::vector<double> &co, bool notable,
                     int differing) {
    const int p = rec->p;
    Mat a = co, lambda(static_cast<size_t>(p));
    if (int rc = sym_eigen(p, a.data(), p, lambda.data(), EigenSign::SumNonNegative)) return rc;
    double det = 1;
    for (double x : lambda) det *= x;
    rec->ll_0 = rec->N * safe_ln(det) / 2;
    if (int rc = lr_tests(*rec, mo.maximum, notable)) return rc;
    rresult_set_scalar("ll_0", rec->ll_0, STAMP_VISIBLE);
    rresult_set_scalar("ll", mo.maximum, STAMP_VISIBLE);
    if (rec->protect >= 1) rresult_set_scalar("protect_multiple", differing >= 2 ? 1 : 0, STAMP_VISIBLE);
    return 0;
}

int factor_ml_replay_tests(const FactorRecord &rec) {
    FactorMlSaved saved;
    const void *obj = pool_find(SAVED_NAME, MATNS_ESTIMATION);
    if (obj == nullptr) return 950;
    std::memcpy(&saved, obj, sizeof saved);
    return lr_tests(rec, saved.maximum, false);
}
