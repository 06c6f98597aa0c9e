// The e() results and return code after a likelihood fit (see the header).
#include "engine/stats/ml_post.h"

#include "engine/interp/errors.h"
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

int ml_fit_rc(const MaximizeOpts &o) {
    return o.state == ML_STATE_LIMIT || o.state == ML_STATE_NOT_CONCAVE ? error(430) : 0;
}
