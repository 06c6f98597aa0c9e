// The e() results and return code after a likelihood fit (see the header).
#include "engine/stats/ml_post.h"

#include <string>

#include "engine/interp/errors.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/est_sample.h"

int ml_post_fit(const MaximizeOpts &o, double rank) {
    const bool converged = o.state == ML_STATE_COEF || o.state == ML_STATE_LL;
    if (int rc = est_put_scalar("ic", static_cast<double>(o.iterations))) return rc;
    if (int rc = est_put_scalar("converged", converged ? 1.0 : 0.0)) return rc;
    if (int rc = est_put_scalar("rank", rank)) return rc;
    if (eresult_set_scalar("ml_state", o.state, STAMP_HIDDEN)) {
        est_clear_all();
        return error(950);
    }
    return 0;
}

int ml_post_row(const char *name, const std::vector<double> &v, int ns) {
    const int saved = matrix_namespace;
    matrix_namespace = ns;
    bool ok = matrix_put_dense(name, v.data(), 1, static_cast<int>(v.size())) != nullptr;
    if (ok && ns == MATNS_E) {
        Stripe rows(1), cols(v.size());
        rows[0].name = "r1";
        for (size_t i = 0; i < v.size(); ++i) cols[i].name = "c" + std::to_string(i + 1);
        ok = stripe_put(name, matrix_rowstripe_type(MATNS_E), rows) == 0 &&
             stripe_put(name, matrix_colstripe_type(MATNS_E), cols) == 0;
    }
    matrix_namespace = saved;
    if (ok) return 0;
    est_clear_all();
    return error(950);
}

int ml_fit_rc(const MaximizeOpts &o) {
    return o.state == ML_STATE_LIMIT || o.state == ML_STATE_NOT_CONCAVE ? error(430) : 0;
}
