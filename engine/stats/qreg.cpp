#include "engine/stats/qreg.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/est_sample.h"
#include "engine/stats/ml_options.h"
#include "engine/stats/qreg_simplex.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

// The sparsity ingredients from the residuals sorted: the weighted
// q-position n, then the bandwidth h = sqrt(sum_w) of weight on each side
// with a residual of the right sign.
void density(const std::vector<double> &r, const std::vector<double> &w, double q, double sum_w, int k,
             double *f_r, double *j1_r, double *j2_r) {
    const size_t N = r.size();
    std::vector<size_t> idx(N);
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return r[a] < r[b]; });
    auto W = [&](size_t pos) { return w.empty() ? 1.0 : w[idx[pos]]; };
    auto R = [&](size_t pos) { return r[idx[pos]]; };
    size_t n = 0;
    double run = 0;
    for (; n < N; ++n) {
        run += W(n);
        if (run / sum_w >= q) break;
    }
    if (n == N) n = N - 1;
    double a = run - q * sum_w, b = W(n) - a;
    const double h = std::sqrt(sum_w);
    size_t j1 = n;
    while (j1 + 1 < N && (R(j1) <= 0 || a < h)) {
        ++j1;
        a += W(j1);
    }
    a = std::min(a, h);
    size_t j2 = n;
    while (j2 > 0 && (R(j2) >= 0 || b < h)) {
        --j2;
        b += W(j2);
    }
    b = std::min(b, h);
    const double d = R(j1) - R(j2);
    *f_r = d > 0 ? (a + b - k) / sum_w / d : d;
    *j1_r = static_cast<double>(j1 + 1);
    *j2_r = static_cast<double>(j2 + 1);
}

}  // namespace

int qreg_cmd(int) {
    rresult_reset();
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_OPTIONAL;
    rec->tsop_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_OPTIONAL;
    rec->weight_mask = WEIGHT_FW | WEIGHT_AW | WEIGHT_IW;
    rec->fv_spec = 1;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    MaximizeOpts o;
    if (int rc = maximize_opts_parse(&cmd_tok, rec, &o, 0)) return rc;
    double accuracy = QREG_ACCURACY_DEFAULT, q = 0.5;
    opt_numbers(&cmd_tok, rec, "accuracy", 2, &accuracy, 1, true);
    opt_numbers(&cmd_tok, rec, "quantile", 2, &q, 1, true);
    if (int rc = opt_level(&cmd_tok, rec, 1)) return rc;
    const bool cons = opt_switch(&cmd_tok, rec, "constant", 3, 1) == 1;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    if (!rec->has_varlist) return 0;
    if (rec->nvars < 2 && !cons) return error(102);
    weight_assume_note(rec, WEIGHT_AW);

    EstSample s;
    if (int rc = est_sample_build(rec, 1, cons, 0, &s)) return rc;
    // Analytic weights come scaled to sum to N: the coefficients do not
    // change, the objective is in those units.
    const std::vector<double> w = s.w;
    std::vector<std::string> layout = s.names;
    est_sample_collinear(&s, true);
    const size_t N = s.obs.size();
    if (static_cast<int>(layout.size()) > matsize) return error(908);
    QregProblem p;
    p.x = s.x.data();
    p.y = s.y.data();
    p.w = w.empty() ? nullptr : w.data();
    p.obs = s.obs.data();
    p.n = N;
    p.k = s.k;
    p.q = q;
    p.accuracy = accuracy;
    p.iterate = o.max_iter;
    p.trace = o.trace;
    p.log = o.log;
    QregResult res;
    if (s.k == 0) return error(2001);
    if (int rc = qreg_solve(p, &res)) return rc;

    eresult_clear(false);
    est_kind = 0;
    double sum_w = 0;
    for (size_t i = 0; i < N; ++i) sum_w += w.empty() ? 1.0 : w[i];
    // The raw q-quantile of the outcome.
    std::vector<size_t> idx(N);
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return s.y[a] < s.y[b]; });
    size_t nq = 0;
    if (!w.empty()) {
        double run = 0;
        for (nq = 0; nq < N; ++nq) {
            run += w[idx[nq]];
            if (run / sum_w >= q) break;
        }
        nq = std::min(nq, N - 1);
    } else {
        double pos = std::floor(q * static_cast<double>(N + 1));
        pos = std::max(1.0, std::min(pos, static_cast<double>(N)));
        nq = static_cast<size_t>(pos) - 1;
    }
    const double q_v = s.y[idx[nq]];
    double sum_rdev = 0;
    for (size_t i = 0; i < N; ++i) {
        const double u = s.y[i] - q_v;
        sum_rdev += (w.empty() ? 1.0 : w[i]) * u * (u > 0 ? q : q - 1);
    }
    double f_r = 0, j1 = 0, j2 = 0;
    density(res.r, w, q, sum_w, s.k, &f_r, &j1, &j2);

    std::vector<double> bo, go, Vdummy;
    {
        std::vector<double> V0(static_cast<size_t>(s.k) * static_cast<size_t>(s.k), 0.0);
        est_expand_to(layout, s, res.b, V0, &bo, &Vdummy);
        est_expand_to(layout, s, res.g, V0, &go, &Vdummy);
    }
    Stripe names;
    for (const std::string &nm : layout) names.push_back(StripeElem{"", nm, ""});
    const int ncols = static_cast<int>(layout.size());
    if (matrix_put_dense("mns", go.data(), 1, ncols) == nullptr ||
        stripe_put("colnames", STRIPE_COEF_KIND, names) != 0 ||
        matrix_put_dense("_b", bo.data(), 1, ncols) == nullptr) {
        est_clear_all();
        return error(950);
    }
    est_kind = EST_KIND_QREG;
    std::string basis;
    for (int32_t t : res.basis) {
        if (!basis.empty()) basis += ' ';
        basis += std::to_string(s.obs[static_cast<size_t>(t)]);
    }
    rresult_set_scalar("ic", res.ic, STAMP_VISIBLE);
    if (!basis.empty()) rresult_set_macro("basis", basis.c_str(), static_cast<int>(basis.size()));
    rresult_set_scalar("f_r", f_r, STAMP_VISIBLE);
    rresult_set_scalar("j1_r", j1, STAMP_VISIBLE);
    rresult_set_scalar("j2_r", j2, STAMP_VISIBLE);
    const struct {
        const char *name;
        double v;
    } scalars[] = {{"N", s.n_eff},
                   {"sum_w", sum_w},
                   {"df_m", static_cast<double>(s.k - 1)},
                   {"sum_adev", res.sum_adev},
                   {"q", q},
                   {"q_v", q_v},
                   {"sum_rdev", sum_rdev},
                   {"convcode", static_cast<double>(res.convcode)},
                   {"tolerance", res.accuracy}};
    for (const auto &t : scalars)
        if (rresult_set_scalar(t.name, t.v, STAMP_VISIBLE)) return error(950);
    return out_break ? 1 : 0;
}
