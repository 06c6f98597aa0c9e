#include "engine/system/condition_tests.h"

#include "engine/expr/expr_eval.h"
#include "engine/syntax/parse_record.h"

namespace {

bool true_with(ParseRecord *rec, ExprProgram *prog, int obs) {
    if (!prog) return true;
    double value = 0;
    if (expr_eval_double_fast(rec, prog, obs, &value) != 0) return true;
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
