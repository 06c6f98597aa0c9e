#include "engine/system/condition_tests.h"

#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/syntax/parse_record.h"

namespace {

int cond_eval_rc = 0;

bool true_with(ParseRecord *rec, ExprProgram *prog, int obs) {
    if (!prog || prog->last_code < 0) return true;
    double value = 0;
    if (int rc = expr_eval_double_fast(rec, prog, obs, &value)) {
        if (cond_eval_rc == 0) cond_eval_rc = rc;
        return false;
    }
    // NaN compares unequal, so it counts as true as the missing values do.
    return value != 0;
}

}  // namespace

bool expr_true_at(ExprProgram *prog, int obs) { return true_with(&cmd_parse, prog, obs); }

bool ifpgm_true(ParseRecord *rec, int obs) {
    if (!rec || !rec->has_if) return true;
    return true_with(rec, rec->ifpgm, obs);
}

bool std_ifpgm_true(int obs) { return ifpgm_true(&cmd_parse, obs); }

int cond_eval_take() {
    int rc = cond_eval_rc;
    cond_eval_rc = 0;
    return rc;
}
