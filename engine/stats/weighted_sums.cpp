#include "engine/stats/weighted_sums.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/expr/expr_eval.h"
#include "engine/interp/errors.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {

// The unbiased 11-bit exponent field, as the ordering of Fast2Sum needs it
// (zero and subnormals share -1023).
int binary_exponent(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7ff) - 1023;
}

}  // namespace

void fast2sum_err_add(double *err, const double *sum_new, const double *sum_old, double x) {
    const long double a = *sum_old, b = x, t = *sum_new;
    long double e;
    if (binary_exponent(*sum_old) >= binary_exponent(x)) e = (a - t) + b;
    else e = (b - t) + a;
    *err = static_cast<double>(static_cast<long double>(*err) + e);
}

int weight_value_check(ParseRecord *rec, double *w_out, int obs) {
    const double w = expr_eval_double(rec, rec->wepgm, obs);
    *w_out = w;
    if (w >= system_missing || w == 0) return -1;
    if (w < 0 && rec->weight_kind != WEIGHT_IW) return error(402);
    if (rec->weight_kind == WEIGHT_FW && std::floor(w) != w) return error(401);
    return 0;
}
