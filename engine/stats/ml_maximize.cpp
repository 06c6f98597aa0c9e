#include "engine/stats/ml_maximize.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/interp/output_prims.h"
#include "engine/matrix/inversion.h"
#include "engine/output/number_format.h"
#include "engine/system/numeric_limits.h"

namespace {

constexpr int MAX_HALVINGS = 50;
constexpr int BACKED_UP_FROM = 6;
constexpr int LOG_LABEL_WIDTH = 15;
constexpr int TRACE_PER_ROW = 5;
constexpr double WORSE_SLACK = 1e-12;
constexpr double CHANGE_SCALE = 0.001;

bool is_missing(double f) { return !std::isfinite(f) || f >= system_missing; }

// Inverts H in place; false when a pivot that was not zero had to be
// dropped, that is when the Hessian is not positive definite.
bool invert(double *H, int k, int *rc) {
    std::vector<double> diag(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) diag[static_cast<size_t>(i)] = H[static_cast<size_t>(i) * k + i];
    *rc = sweep_invert_ld(H, k, 0, k - 1, nullptr, -1);
    bool ok = true;
    for (int i = 0; i < k; ++i)
        if (H[static_cast<size_t>(i) * k + i] == 0 && diag[static_cast<size_t>(i)] != 0) ok = false;
    return ok;
}

bool small_change(const double *b, const double *d, double step, int k, double tol) {
    for (int i = 0; i < k; ++i)
        if (std::fabs(step * d[i]) / (std::fabs(b[i]) + CHANGE_SCALE) > tol) return false;
    return true;
}

void log_line(const MaximizeOpts *o, int iter, double f, int halvings, const double *b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Iteration %d:", iter);
    out_class = OUT_TEXT;
    out_text(buf);
    const int pad = LOG_LABEL_WIDTH - static_cast<int>(std::strlen(buf));
    out_spaces(pad > 0 ? pad : 1);
    out_text(o->criterion);
    out_text(" = ");
    char nb[FMT_RESULT_MAX + 1];
    out_class = OUT_RESULT;
    out_text(format_number_to(nb, "%10.0g", is_missing(f) ? system_missing : -f));
    if (halvings >= BACKED_UP_FROM) {
        out_class = OUT_TEXT;
        out_text("  (backed up)");
    }
    out_newline();
    if (o->trace) {
        for (int i = 0; i < o->k; ++i) {
            if (i % TRACE_PER_ROW == 0) out_spaces(12);
            else out_spaces(2);
            out_text(format_number_to(nb, "%9.0g", b[i]));
            if (i % TRACE_PER_ROW == TRACE_PER_ROW - 1) out_newline();
        }
        out_newline();
    }
    out_flush();
}

double quad(const double *g, const double *H, int k) {
    double q = 0;
    for (int i = 0; i < k; ++i) {
        double r = 0;
        for (int j = 0; j < k; ++j) r += H[static_cast<size_t>(i) * k + j] * g[j];
        q += g[i] * r;
    }
    return q;
}

}  // namespace

int maximize_loglik(MaximizeOpts *o, MlEvaluator eval, double *b, double *g, double *H) {
    const int k = o->k;
    std::vector<double> d(static_cast<size_t>(k)), saved(static_cast<size_t>(k));
    uint8_t state = o->max_iter <= 0 ? ML_STATE_LIMIT : 0;
    double f = 0;
    if (int rc = eval(o, b, &f, g, H, 1)) return rc;
    if (is_missing(f)) f = system_missing;
    int iter = 0;
    if (o->log) log_line(o, 0, f, 0, b);
    int rc = 0;
    bool concave = invert(H, k, &rc);
    if (rc) return rc;
    while (state == 0) {
        const double f0 = f;
        double q = 0;
        for (int i = 0; i < k; ++i) {
            double s = 0;
            for (int j = 0; j < k; ++j) s += H[static_cast<size_t>(i) * k + j] * g[j];
            d[static_cast<size_t>(i)] = s;
            saved[static_cast<size_t>(i)] = b[i];
            b[i] -= s;
            q += g[i] * s;
        }
        if (concave && small_change(saved.data(), d.data(), 1, k, o->tolerance) &&
            (o->nrtolerance < 0 || q <= o->nrtolerance)) {
            // The variance and the maximum belong to the estimates returned,
            // not to the point before the last step.
            state = ML_STATE_COEF;
            ++iter;
            if ((rc = eval(o, b, &f, g, H, 1))) return rc;
            if (is_missing(f)) f = system_missing;
            concave = invert(H, k, &rc);
            if (rc) return rc;
            break;
        }
        if ((rc = eval(o, b, &f, g, H, 1))) return rc;
        if (is_missing(f)) f = system_missing;
        int halvings = 0;
        double step = 1;
        while (is_missing(f) || f - f0 > WORSE_SLACK * std::fabs(f0)) {
            if (halvings == MAX_HALVINGS) return 430;
            ++halvings;
            step /= 2;
            for (int i = 0; i < k; ++i) b[i] = saved[static_cast<size_t>(i)] - step * d[static_cast<size_t>(i)];
            if ((rc = eval(o, b, &f, g, H, 1))) return rc;
            if (is_missing(f)) f = system_missing;
            if (small_change(saved.data(), d.data(), step, k, o->tolerance)) break;
        }
        for (int i = 0; i < k; ++i) d[static_cast<size_t>(i)] = saved[static_cast<size_t>(i)] - b[i];
        if (is_missing(f)) {
            out_class = OUT_ERROR;
            out_text("flat region resulting in a missing likelihood");
            out_newline();
            out_flush();
            return 430;
        }
        ++iter;
        if (o->stop_at_zero && f == 0) state = ML_STATE_LL;
        else if (f <= f0 && f0 - f <= o->ltolerance * std::fabs(f0)) state = ML_STATE_LL;
        else if (iter >= o->max_iter) state = ML_STATE_LIMIT;
        else if (halvings == MAX_HALVINGS) state = ML_STATE_LL;
        else if (small_change(saved.data(), d.data(), 1, k, o->tolerance)) state = ML_STATE_COEF;
        std::vector<double> gs(g, g + k);
        concave = invert(H, k, &rc);
        if (rc) return rc;
        if ((state == ML_STATE_COEF || state == ML_STATE_LL) && o->nrtolerance >= 0 &&
            quad(gs.data(), H, k) > o->nrtolerance)
            state = 0;
        if (o->log) log_line(o, iter, f, halvings, b);
        if (out_break) return out_break;
    }
    // A fit that ends where the Hessian is not positive definite has not
    // found a maximum, whatever the tolerances said.
    if (!concave && state != ML_STATE_LIMIT) state = ML_STATE_NOT_CONCAVE;
    o->iterations = iter;
    o->state = state;
    o->maximum = f < system_missing ? -f : system_missing;
    return out_break;
}
