#include "engine/stats/ktau_kernel.h"

#include <cfloat>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/expr/num_elementary.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"

namespace {

constexpr int KTAU_VARS = 4;
// Relative tolerance under which two values are tied.
constexpr double TIE_EPS = 10 * DBL_EPSILON;

}  // namespace

int ktau_cmd(int) {
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_REQUIRED;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->using_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_NOT_ALLOWED;
    rec->by_spec = CLAUSE_NOT_ALLOWED;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    opt_clear_marks(rec);
    if (rec->nvars < KTAU_VARS) return error(102);
    if (rec->nvars > KTAU_VARS) return error(103);
    const int first = rec->in_first;
    const int in_last = rec->in_last < cur_N ? rec->in_last : cur_N;
    const int last_opt = opt_long(&cmd_tok, rec, "N", 1, in_last);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    // N() may name observations past the data; they do not exist.
    const int last = last_opt < cur_N ? last_opt : cur_N;
    if (last < first) return 0;
    const int xv = rec->vl_vr[0], yv = rec->vl_vr[1], txv = rec->vl_vr[2], tyv = rec->vl_vr[3];

    double xt = 0, yt = 0, xt2 = 0, yt2 = 0, xt3 = 0, yt3 = 0;
    for (int i = first; i <= last; ++i) {
        const double tx = dsa_get_num(dsa_current, txv, i);
        const double ty = dsa_get_num(dsa_current, tyv, i);
        xt2 += tx - 1;
        xt += (2 * tx + 5) * (tx - 1);
        xt3 += (tx - 2) * (tx - 1);
        yt2 += ty - 1;
        yt += (2 * ty + 5) * (ty - 1);
        yt3 += (ty - 2) * (ty - 1);
    }
    double score = 0;
    int poll = 0;
    for (int i = first + 1; i <= last; ++i) {
        if (break_poll(&poll) && out_break) break;
        const double xi = dsa_get_num(dsa_current, xv, i);
        const double yi = dsa_get_num(dsa_current, yv, i);
        const double xtol = TIE_EPS * dbl_abs(xi), ytol = TIE_EPS * dbl_abs(yi);
        for (int j = first; j < i; ++j) {
            const double dx = dsa_get_num(dsa_current, xv, j) - xi;
            const double dy = dsa_get_num(dsa_current, yv, j) - yi;
            if (dbl_abs(dx) > xtol && dbl_abs(dy) > ytol) score += dx * dy > 0 ? 1 : -1;
        }
    }
    rresult_clear();
    rresult_set_scalar("score", score, STAMP_VISIBLE);
    rresult_set_scalar("xt", xt, STAMP_VISIBLE);
    rresult_set_scalar("yt", yt, STAMP_VISIBLE);
    rresult_set_scalar("xt2", xt2, STAMP_VISIBLE);
    rresult_set_scalar("yt2", yt2, STAMP_VISIBLE);
    rresult_set_scalar("xt3", xt3, STAMP_VISIBLE);
    rresult_set_scalar("yt3", yt3, STAMP_VISIBLE);
    return out_break;
}
