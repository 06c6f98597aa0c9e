// The evaluator's calls of the numeric kernels: argument order, missing
// filters and the version switch of normalden(x, s) and lnnormalden(x, s).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/expr/num_normal.h"
#include "engine/system/settings.h"
#include "tests/unit/expr/eval_test_programs.h"
#include "tests/unit/expr/num_test_util.h"

using namespace numtest;

namespace {

// Restores the version in force whatever the test does.
struct VersionGuard {
    int16_t saved = version_in_force;
    ~VersionGuard() { version_in_force = saved; }
};

TEST(NumEval, ScaledDensitiesFollowTheVersion) {
    VersionGuard guard;
    const double phi_half = normal_density(0.5), phi_one = normal_density(1);
    struct Row {
        int16_t version;
        int op;
        double expect;
    };
    const Row rows[] = {
        {1300, EXOP_NORMALDEN_2, phi_half / 2},
        {1200, EXOP_NORMALDEN_2, phi_one / 2},
        {1300, EXOP_LNNORMALDEN_2, std::log(phi_half) - std::log(2.0)},
        {1200, EXOP_LNNORMALDEN_2, std::log(phi_one) - std::log(2.0)},
    };
    for (const auto &r : rows) {
        version_in_force = r.version;
        TestProgram t;  // f(1, 2): the first argument ends on top
        t.num(2).num(1).op(r.op).numeric();
        EXPECT_NEAR(t.value(), r.expect, 1e-15) << r.version << " " << r.op;
    }
    version_in_force = 1300;
    TestProgram bad;  // normalden(1, 0)
    bad.num(0).num(1).op(EXOP_NORMALDEN_2).numeric();
    expect_value("normalden(1,0)", bad.value(), DOT, 0);
}

TEST(NumEval, ArgumentOrder) {
    TestProgram dens;  // normalden(3, 1, 2) = phi(1)/2
    dens.num(2).num(1).num(3).op(EXOP_NORMALDEN_3).numeric();
    EXPECT_NEAR(dens.value(), normal_density(1) / 2, 1e-16);
    TestProgram comb;  // comb(10, 3)
    comb.num(3).num(10).op(EXOP_FN_comb).numeric();
    EXPECT_EQ(comb.value(), 120);
    TestProgram moment;  // _Eabsk(0, 2, 2) = 4
    moment.num(2).num(2).num(0).op(EXOP_FN__Eabsk).numeric();
    EXPECT_NEAR(moment.value(), 4, 1e-14);
    TestProgram round;  // round(17.5, 5) = 20
    round.num(5).num(17.5).op(EXOP_ROUND).op(2).numeric();
    EXPECT_EQ(round.value(), 20);
}

TEST(NumEval, MissingFilters) {
    struct Row {
        int op;
        double x, expect;
    };
    const Row rows[] = {
        {EXOP_FN_int, B, B},         {EXOP_FN_floor, A, A},       {EXOP_FN_ceil, Z, Z},
        {EXOP_FN_float, B, B},       {EXOP_FN_lngamma, A, DOT},   {EXOP_FN_normal, A, DOT},
        {EXOP_FN_invnormal, A, DOT}, {EXOP_FN_lnnormal, B, DOT},  {EXOP_LNNORMALDEN_1, A, DOT},
        {EXOP_FN_digamma, A, DOT},   {EXOP_FN_trigamma, DOT, DOT}, {EXOP_NORMALDEN_1, A, DOT},
    };
    for (const auto &r : rows) {
        TestProgram t;
        t.num(r.x).op(r.op).numeric();
        expect_value("missing argument", t.value(), r.expect, 0);
    }
}

}  // namespace
