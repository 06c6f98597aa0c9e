// The evaluator's entries: running sums, observation ranges, references to
// the data (inside and outside it) and the memory-failure outcome.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/strl.h"
#include "engine/data/dsa_store.h"
#include "engine/interp/execute.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "tests/unit/expr/eval_test_programs.h"

namespace {

constexpr double DOT = MissingValue::DOUBLE_DOT;

class EvalData : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    DsaStore *saved = nullptr;
    int32_t first = 0, last = 0;
    void SetUp() override {
        saved = dsa_current;
        first = obs_range_first;
        last = obs_range_last;
        s = dsa_create(true, false);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_restart(s), 0);
        ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "x"), 0);
        ASSERT_EQ(dsa_add_var(s, 5, "s"), 0);
        ASSERT_EQ(dsa_add_obs(s, 3, true), 0);
        const double xs[] = {1, DOT, 2};
        const char *ss[] = {"one", "two", "three"};
        for (int i = 1; i <= 3; ++i) {
            dsa_set_num(s, 1, i, xs[i - 1]);
            dsa_set_str(s, 2, i, ss[i - 1]);
        }
        obs_range_first = 1;
        obs_range_last = 3;
    }
    void TearDown() override {
        dsa_destroy(s);
        dsa_current = saved;
        obs_range_first = first;
        obs_range_last = last;
    }
};

TEST_F(EvalData, RunningSumRestartsAtTheFirstObservation) {
    TestProgram t;  // sum(x)
    t.op(EXOP_NUMVAR).op(1).op(EXOP_SUM).op(1);
    t.p.last_sum = 0;
    ParseRecord rec{};
    rec.in_first = 1;
    rec.in_last = 3;
    const double expect[] = {1, 1, 3};
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(expr_eval_double(&rec, &t.p, i), expect[i - 1]);
    EXPECT_EQ(expr_eval_double(&rec, &t.p, 1), 1);
}

TEST_F(EvalData, ObservationNumbersAndSubscripts) {
    struct Case {
        double subscript;  // x[subscript] at observation 2
        double expect;
    };
    const Case cases[] = {{1, 1}, {3, 2}, {0, DOT}, {4, DOT}, {2.9, DOT}, {DOT, DOT}, {1e300, DOT}};
    for (const Case &c : cases) {
        TestProgram t;
        t.num(c.subscript).op(EXOP_NUMVAR_AT).op(1);
        double got = t.value(2);
        EXPECT_TRUE(got == c.expect || (MissingValue::is_missing(got) && MissingValue::is_missing(c.expect)))
            << c.subscript;
    }
    TestProgram n;  // _n * 10 + _N
    n.op(EXOP_OBS_N).num(10).op(EXOP_MUL).op(EXOP_OBS_COUNT).op(EXOP_ADD);
    EXPECT_EQ(n.value(2), 23);

    TestProgram st;  // s[_n+1]
    st.op(EXOP_OBS_N).num(1).op(EXOP_ADD).op(EXOP_STRVAR_AT).op(2).string();
    EXPECT_EQ(st.text(2), "three");
    EXPECT_EQ(st.text(3), "");
}

// Plain references are read only inside the data.
TEST_F(EvalData, ReferencesOutsideTheDataGiveMissing) {
    TestProgram x;
    x.op(EXOP_NUMVAR).op(1);
    EXPECT_EQ(x.value(1), 1);
    EXPECT_TRUE(MissingValue::is_missing(x.value(4)));
    EXPECT_TRUE(MissingValue::is_missing(x.value(0)));
    EXPECT_TRUE(MissingValue::is_missing(x.value(-100000)));

    TestProgram bad;
    bad.op(EXOP_NUMVAR).op(99);
    EXPECT_TRUE(MissingValue::is_missing(bad.value(1)));

    TestProgram s;
    s.op(EXOP_STRVAR).op(2).string();
    EXPECT_EQ(s.text(2), "two");
    EXPECT_EQ(s.text(1000000), "");
    TestProgram sn;  // a numeric variable read as a string is empty
    sn.op(EXOP_STRVAR).op(1).string();
    EXPECT_EQ(sn.text(1), "");
}

TEST_F(EvalData, StrLValuesKeepTheirLengthAndKind) {
    ASSERT_EQ(dsa_add_var(s, ST_STRL, "l"), 0);
    std::string big(2500, 'z');
    ASSERT_EQ(dsa_set_strl_bytes(s, 3, 1, 130, static_cast<int>(big.size()) + 1, big.c_str()), 0);
    const char bin[] = {'b', 0, 'n'};
    ASSERT_EQ(dsa_set_strl_bytes(s, 3, 2, 129, 3, bin), 0);
    TestProgram t;
    t.op(EXOP_STRVAR).op(3).string();
    StrValue *v = expr_eval_strval(&t.p, 1);
    EXPECT_EQ(strval_len(v), 2500);
    strtemp_free(v);
    EXPECT_EQ(t.text(1).size(), 2045u);
    v = expr_eval_strval(&t.p, 2);
    EXPECT_EQ(strval_kind(v), 129);
    EXPECT_EQ(strval_len(v), 3);
    strtemp_free(v);
    EXPECT_EQ(t.text(3), "");
}

TEST(EvalEntries, ReturnCodeAndConstants) {
    int saved = rc_captured;
    rc_captured = 459;
    TestProgram t;
    t.op(EXOP_RC).op(EXOP_CONS).op(EXOP_ADD);
    EXPECT_EQ(t.value(), 460);
    rc_captured = saved;
}

// Every fifth invokememoryerror() fails as memory would.
TEST(EvalEntries, MemoryFailureMarksTheProgram) {
    expr_memerror_counter = 0;
    TestProgram t;
    t.op(EXOP_FN_invokememoryerror);
    t.p.is_if = 1;
    double x = -1;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(expr_eval_double_fast(nullptr, &t.p, 1, &x), 0);
        EXPECT_EQ(x, i);
    }
    EXPECT_EQ(expr_eval_double_fast(nullptr, &t.p, 1, &x), EXPR_RC_NO_MEMORY);
    EXPECT_EQ(x, 0);  // an if condition reads as false, and the caller is told
    EXPECT_EQ(t.p.run_failed, 1);
    // The fast entry does not run again; the plain entry does.
    EXPECT_EQ(expr_eval_double_fast(nullptr, &t.p, 2, &x), EXPR_RC_NO_MEMORY);
    EXPECT_EQ(expr_memerror_counter, 0);
    EXPECT_EQ(expr_eval_double(nullptr, &t.p, 2), 1);
    EXPECT_EQ(expr_eval_status(nullptr, &t.p, 2), 1.0);

    TestProgram s;  // strings held when the failure comes are released
    s.str("held").op(EXOP_FN_invokememoryerror).op(EXOP_STR_REPEAT).string();
    expr_memerror_counter = 4;
    StrValue *v = nullptr;
    EXPECT_EQ(expr_eval_value(&s.p, 1, &v), EXPR_RC_NO_MEMORY);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(strval_len(v), 0);
    strtemp_free(v);
    expr_memerror_counter = 0;
}

TEST(EvalEntries, NonFiniteResultsBecomeMissing) {
    TestProgram t;
    t.num(1e308).num(1e308).op(EXOP_ADD);
    EXPECT_EQ(t.value(), DOT);
}

}  // namespace
