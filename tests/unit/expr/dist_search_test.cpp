// The inverse searches of the distribution functions stop on Break with
// "." and leave the flag for the caller; the loops without Break still end.
#include <gtest/gtest.h>

#include "engine/expr/num_beta_dist.h"
#include "engine/expr/num_gamma_deriv.h"
#include "engine/expr/num_gamma_dist.h"
#include "engine/expr/num_hypergeom.h"
#include "engine/expr/num_noncentral.h"
#include "engine/interp/output_prims.h"
#include "tests/unit/expr/num_test_util.h"

using namespace numtest;

namespace {

struct BreakGuard {
    int saved = out_break;
    BreakGuard() { out_break = 1; }
    ~BreakGuard() { out_break = saved; }
};

TEST(DistSearch, BreakEndsEverySearchWithMissing) {
    struct Row {
        const char *what;
        double (*fn)();
    };
    const Row rows[] = {
        {"invgammap", [] { return gamma_p_inv(3, 0.2); }},
        {"invgammaptail", [] { return gamma_p_tail_inv(3, 0.2); }},
        {"invF", [] { return f_inv(3, 10, 0.2); }},
        {"invFtail", [] { return f_tail_inv(3, 10, 0.2); }},
        {"invibeta", [] { return ibeta_inv(2, 3, 0.2); }},
        {"invt", [] { return t_inv(10, 0.9); }},
        {"_invgammap_old", [] { return gamma_p_inv_old(3, 0.2); }},
        {"_invchi2tail_old", [] { return chi2_tail_inv_old(3, 0.2); }},
        {"E1overkHyp", [] { return e1overk_hyp(100, 30, 20); }},
        {"E1overkBin", [] { return e1overk_bin(100, 30, 20); }},
        {"invnchi2 (old)", [] { return nchi2_inv_old(3, 2, 0.5); }},
        {"npnchi (legacy)", [] { return npnchi_legacy(3, 4, 0.4); }},
    };
    BreakGuard guard;
    for (const Row &r : rows) {
        expect_value(r.what, r.fn(), DOT, 0);
        EXPECT_EQ(out_break, 1) << r.what;
    }
    // Kernels that do not search ignore the flag.
    EXPECT_NEAR(gamma_p(2, 1), 0.26424111765711533, 1e-15);
    EXPECT_NEAR(gamma_p_old(2, 1), 0.26424111765711533, 1e-14);
}

}  // namespace
