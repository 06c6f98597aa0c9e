// Numeric operators and elementary functions run through hand-built
// programs: missing values, comparisons by version, the power rules.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "tests/unit/expr/eval_test_programs.h"

namespace {

constexpr double DOT = MissingValue::DOUBLE_DOT;
const double A = MissingValue::of_double(1);
const double B = MissingValue::of_double(2);

bool same(double x, double y) {
    if (MissingValue::is_missing(x) || MissingValue::is_missing(y))
        return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y);
    return x == y;
}

double binary(double a, int op, double b) {
    TestProgram t;
    t.num(a).num(b).op(op);
    return t.value();
}

TEST(EvalOperators, BinaryTable) {
    struct Case {
        double a;
        int op;
        double b;
        double expect;
    };
    const Case cases[] = {
        {1, EXOP_DIV, 0, DOT},      {0, EXOP_DIV, 0, DOT},      {DOT, EXOP_DIV, 2, DOT},
        {A, EXOP_ADD, 1, DOT},      {7, EXOP_SUB, 2, 5},        {3, EXOP_MUL, 4, 12},
        {1e308, EXOP_MUL, 10, DOT}, // the entries turn infinity into "."
        {2, EXOP_POW, 10, 1024},    {-2, EXOP_POW, 3, -8},      {0, EXOP_POW, 0, 1},
        {0, EXOP_POW, -1, DOT},     {-8, EXOP_POW, 1.0 / 3, DOT}, {10, EXOP_POW, 400, DOT},
        {10, EXOP_POW, -400, 0},    {DOT, EXOP_POW, 0, DOT},
        {DOT, EXOP_OR, 0, 1},       {DOT, EXOP_AND, 0, 0},      {DOT, EXOP_AND, 1, 1},
        {0, EXOP_OR, 0, 0},         {DOT, EXOP_EQ, DOT, 1},     {DOT, EXOP_GT, 5, 1},
        {3, EXOP_LT, DOT, 1},       {DOT, EXOP_LT, DOT, 0},     {2, EXOP_GE, 2, 1},
        {2, EXOP_LE, 1, 0},         {2, EXOP_NE, 1, 1},
    };
    int16_t saved = version_in_force;
    version_in_force = 1400;
    for (const Case &c : cases)
        EXPECT_TRUE(same(binary(c.a, c.op, c.b), c.expect))
            << c.a << " op " << c.op << " " << c.b << " gave " << binary(c.a, c.op, c.b);
    version_in_force = saved;
}

TEST(EvalOperators, ExtendedMissingComparedFromVersion8) {
    int16_t saved = version_in_force;
    version_in_force = 700;
    EXPECT_EQ(binary(A, EXOP_EQ, B), 1);
    EXPECT_EQ(binary(A, EXOP_LT, B), 0);
    version_in_force = 800;
    EXPECT_EQ(binary(A, EXOP_EQ, B), 0);
    EXPECT_EQ(binary(A, EXOP_LT, B), 1);
    EXPECT_EQ(binary(DOT, EXOP_LT, A), 1);
    version_in_force = saved;
}

TEST(EvalOperators, OverflowedProductCountsAsMissingInComparisons) {
    TestProgram t;  // 1e308*10 > 5
    t.num(1e308).num(10).op(EXOP_MUL).num(5).op(EXOP_GT);
    EXPECT_EQ(t.value(), 1);
}

TEST(EvalOperators, PrefixOperatorsAndOneArgumentFunctions) {
    struct Case {
        int op;
        double x;
        double expect;
    };
    const double pi = 3.141592653589793;
    const Case cases[] = {
        {EXOP_NOT, DOT, 0},       {EXOP_NOT, 0, 1},          {EXOP_NEG, DOT, DOT},
        {EXOP_NEG, 2, -2},        {EXOP_NEG, A, DOT},        {EXOP_FN_abs, A, DOT},
        {EXOP_FN_sign, DOT, DOT}, {EXOP_FN_sign, -3, -1},    {EXOP_FN_sqrt, -1, DOT},
        {EXOP_FN_ln, 0, DOT},     {EXOP_FN_log10, 0, DOT},   {EXOP_FN_logit, 1, DOT},
        {EXOP_FN_exp, 710, DOT},  {EXOP_FN_exp, -710, 0},    {EXOP_FN_sin, 1e19, DOT},
        {EXOP_FN_asin, 1, pi / 2}, {EXOP_FN_acos, -1, pi},   {EXOP_FN_asin, 1.0000001, DOT},
        {EXOP_FN_invlogit, 0, 0.5}, {EXOP_FN_int, B, B},     {EXOP_FN_int, -2.7, -2},
        {EXOP_FN_floor, 2.5, 2},  {EXOP_FN_ceil, 2.5, 3},    {EXOP_FN_lnfactorial, 2.5, DOT},
        {EXOP_FN_cosh, -709.5, DOT}, {EXOP_FN_dofd, B, DOT}, {EXOP_FN_dofd, 15000, 15000},
        {EXOP_NORMALDEN_1, 0, 1 / 2.5066282746310007},
    };
    for (const Case &c : cases) {
        TestProgram t;
        t.num(c.x).op(c.op);
        EXPECT_TRUE(same(t.value(), c.expect)) << "op " << c.op << " of " << c.x << " gave " << t.value();
    }
}

// Arguments are emitted last first, so the first argument is on top.
TEST(EvalOperators, FunctionsOfSeveralArguments) {
    TestProgram mod;  // mod(-1, 3)
    mod.num(3).num(-1).op(EXOP_FN_mod);
    EXPECT_EQ(mod.value(), 2);

    TestProgram mx;  // max(., 2, 5)
    mx.num(5).num(2).num(DOT).op(EXOP_MAX).op(3);
    EXPECT_EQ(mx.value(), 5);

    TestProgram mn;  // 1 + min(., .)
    mn.num(1).num(DOT).num(DOT).op(EXOP_MIN).op(2).op(EXOP_ADD);
    EXPECT_TRUE(same(mn.value(), DOT));

    TestProgram r1;  // round(-2.5)
    r1.num(-2.5).op(EXOP_ROUND).op(1);
    EXPECT_EQ(r1.value(), -2);

    TestProgram r2;  // round(5, -2)
    r2.num(-2).num(5).op(EXOP_ROUND).op(2);
    EXPECT_EQ(r2.value(), 4);

    TestProgram ac;  // autocode(11, 4, 0, 10)
    ac.num(10).num(0).num(4).num(11).op(EXOP_FN_autocode);
    EXPECT_EQ(ac.value(), 10);

    TestProgram at;  // atan2(1, 0)
    at.num(0).num(1).op(EXOP_FN_atan2);
    EXPECT_DOUBLE_EQ(at.value(), std::atan2(1.0, 0.0));
}

TEST(EvalOperators, CountedListsAndVersionedReldif) {
    TestProgram rc;  // recode(5, 2, 4, 6)
    rc.num(6).num(4).num(2).num(5).op(EXOP_RECODE).op(4);
    EXPECT_EQ(rc.value(), 6);
    TestProgram in;  // 10 + inlist(3, 1, 2, 3)
    in.num(10).num(3).num(2).num(1).num(3).op(EXOP_INLIST_NUM).op(4).op(EXOP_ADD);
    EXPECT_EQ(in.value(), 11);
    TestProgram cl;  // clip(5, 7, .)
    cl.num(DOT).num(7).num(5).op(EXOP_FN_clip);
    EXPECT_EQ(cl.value(), 7);

    int16_t saved = version_in_force;
    TestProgram rd;  // reldif(., .)
    rd.num(DOT).num(DOT).op(EXOP_FN_reldif);
    version_in_force = 800;
    EXPECT_EQ(rd.value(), 0);
    version_in_force = 700;
    EXPECT_TRUE(same(rd.value(), DOT));
    version_in_force = saved;
    TestProgram r31;  // reldif(3, 1)
    r31.num(1).num(3).op(EXOP_FN_reldif);
    EXPECT_EQ(r31.value(), 1);
}

TEST(EvalOperators, WordsOutsideTheOpcodesAreSteppedOver) {
    TestProgram t;
    t.op(0).num(4).op(-7).op(200).op(EXOP_NEG).op(600);
    EXPECT_EQ(t.value(), -4);
}

TEST(EvalOperators, ProgramsThatCannotRunFailCleanly) {
    TestProgram under;  // "+" with one operand
    under.num(1).op(EXOP_ADD);
    double x = 0;
    EXPECT_EQ(expr_eval_double_fast(nullptr, &under.p, 1, &x), EXPR_RC_BAD_CODE);
    EXPECT_TRUE(same(x, DOT));

    TestProgram cut;  // a literal opcode whose operand word is missing
    cut.num(1).op(EXOP_NUM_LITERAL);
    EXPECT_EQ(expr_eval_double_fast(nullptr, &cut.p, 1, &x), EXPR_RC_BAD_CODE);

    TestProgram nohandler;  // serset() has no handler in the evaluator
    nohandler.num(0).op(EXOP_FN_serset);
    nohandler.p.is_if = 1;
    EXPECT_EQ(expr_eval_double_fast(nullptr, &nohandler.p, 1, &x), EXPR_RC_BAD_CODE);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(nohandler.p.run_failed, 0);
    EXPECT_EQ(expr_eval_has_handler(EXOP_FN_serset), 0);
    EXPECT_EQ(expr_eval_has_handler(EXOP_FN_sqrt), 1);
    EXPECT_EQ(expr_eval_has_handler(EXOP_MAX), 1);

    TestProgram empty;  // nothing compiled: no value, and the caller is told
    empty.p.is_if = 1;
    EXPECT_EQ(expr_eval_double_fast(nullptr, &empty.p, 1, &x), EXPR_RC_BAD_CODE);
    EXPECT_EQ(x, 0);

    TestProgram many;  // eleven strings at once overflow the string stack
    for (int i = 0; i < EXPR_EVAL_STR_STACK + 1; ++i) many.str("s");
    char buf[EXPR_STRING_BUF];
    StrValue *v = nullptr;
    EXPECT_EQ(expr_eval_value(&many.p, 1, &v), EXPR_RC_BAD_CODE);
    EXPECT_EQ(strval_len(v), 0);
    strtemp_free(v);
    EXPECT_STREQ(expr_eval_string(&many.p, 1, buf), "");
}

}  // namespace
