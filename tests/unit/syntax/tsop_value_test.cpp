// Operated values: lags within panels and across gaps, differences and
// seasonal differences, and the storage type of operated variables.
#include <array>
#include <cmath>

#include "engine/data/dsa_cells.h"
#include "engine/data/storage_type.h"
#include "engine/syntax/tsop.h"
#include "tests/unit/syntax/syntax_fixture.h"

namespace {

using syntax_test::SyntaxTest;

class TsopValue : public SyntaxTest {
protected:
    // Variables: panel, time, x; rows given as {panel, time, x}.
    void rows(const std::vector<std::array<double, 3>> &r, double delta = 1) {
        make_data({"panel", "time", "x"}, static_cast<int>(r.size()));
        for (size_t i = 0; i < r.size(); ++i)
            for (int v = 0; v < 3; ++v)
                dsa_set_num(dsa_current, v + 1, static_cast<int>(i) + 1, r[i][static_cast<size_t>(v)]);
        ts_panel_var = 1;
        ts_time_var = 2;
        ts_delta = delta;
        obs_range_first = 1;
        obs_range_last = static_cast<int>(r.size());
    }
    static TsOp op(const char *prefix) {
        TsOp o{};
        EXPECT_EQ(tsop_parse(&o, prefix), 0) << prefix;
        return o;
    }
    static bool missing(double x) { return MissingValue::is_missing(x); }
};

TEST_F(TsopValue, LagsStayInsidePanelsAndRespectGaps) {
    // Panel 1 has times 1 2 4 (a gap at 3); panel 2 has 1 2.
    rows({{1, 1, 10}, {1, 2, 12}, {1, 4, 20}, {2, 1, 5}, {2, 2, 6}});
    const TsOp L = op("L");
    const TsOp F = op("F");
    EXPECT_TRUE(missing(tsop_value(&L, 3, 1)));       // first of panel 1
    EXPECT_EQ(tsop_value(&L, 3, 2), 10);
    EXPECT_TRUE(missing(tsop_value(&L, 3, 3)));       // time 3 absent
    EXPECT_TRUE(missing(tsop_value(&L, 3, 4)));       // would cross panels
    EXPECT_EQ(tsop_value(&L, 3, 5), 5);
    EXPECT_EQ(tsop_value(&F, 3, 1), 12);
    EXPECT_TRUE(missing(tsop_value(&F, 3, 3)));       // last of panel 1
    const TsOp L2 = op("L2");
    EXPECT_EQ(tsop_value(&L2, 3, 3), 12);             // time 2 for time 4
    EXPECT_EQ(tsop_find_obs(3, 3), 1);
    EXPECT_EQ(tsop_find_obs(3, 1), 0);
    EXPECT_EQ(tsop_find_obs(4, -1), 5);
}

TEST_F(TsopValue, DifferencesAndSeasonalDifferences) {
    rows({{1, 1, 1}, {1, 2, 4}, {1, 3, 9}, {1, 4, 16}, {1, 5, 25}});
    const TsOp D = op("D");
    const TsOp D2 = op("D2");
    const TsOp S2 = op("S2");
    const TsOp LD = op("LD");
    EXPECT_TRUE(missing(tsop_value(&D, 3, 1)));
    EXPECT_EQ(tsop_value(&D, 3, 3), 5);
    EXPECT_EQ(tsop_value(&D2, 3, 4), 2);
    EXPECT_TRUE(missing(tsop_value(&D2, 3, 2)));
    EXPECT_EQ(tsop_value(&S2, 3, 5), 25 - 9);
    EXPECT_EQ(tsop_value(&LD, 3, 5), 16 - 9);
    EXPECT_EQ(tsop_value(nullptr, 3, 2), 4);
}

TEST_F(TsopValue, DeltaScalesTheLag) {
    rows({{1, 0, 1}, {1, 7, 2}, {1, 21, 3}}, 7);
    const TsOp L = op("L");
    EXPECT_EQ(tsop_value(&L, 3, 2), 1);
    EXPECT_TRUE(missing(tsop_value(&L, 3, 3)));  // time 14 absent
}

TEST_F(TsopValue, LagsLeaveTheInRangeButNotTheEvaluationRange) {
    rows({{1, 1, 1}, {1, 2, 2}, {1, 3, 3}, {1, 4, 4}});
    const TsOp L = op("L");
    EXPECT_EQ(tsop_value(&L, 3, 3), 2);
    obs_range_first = 3;
    EXPECT_TRUE(missing(tsop_value(&L, 3, 3)));
}

TEST(TsopStorage, DifferencesWidenSmallTypes) {
    TsOp D{};
    ASSERT_EQ(tsop_parse(&D, "D"), 0);
    TsOp L{};
    ASSERT_EQ(tsop_parse(&L, "L"), 0);
    EXPECT_EQ(tsop_storage_type(ST_BYTE, &D), ST_FLOAT);
    EXPECT_EQ(tsop_storage_type(ST_INT, &D), ST_FLOAT);
    EXPECT_EQ(tsop_storage_type(ST_LONG, &D), ST_DOUBLE);
    EXPECT_EQ(tsop_storage_type(ST_BYTE, &L), ST_BYTE);
}

}  // namespace

namespace {

TEST_F(TsopValue, NamesWithPrefixes) {
    make_data({"gdp", "price"});
    char op[TSOP_PREFIX_MAX];
    char name[129];
    char t1[] = "LL.gdp";
    ASSERT_EQ(tsop_split_name(op, name, t1), 0);
    EXPECT_STREQ(op, "L2");
    EXPECT_STREQ(name, "gdp");
    char t2[] = "gdp";
    ASSERT_EQ(tsop_split_name(op, name, t2), 0);
    EXPECT_STREQ(op, "");

    TsOp o{};
    int var = 0;
    char t3[] = "D.pri";
    ASSERT_EQ(tsop_var_lookup_silent(&o, &var, t3), 0);
    EXPECT_EQ(var, 2);
    EXPECT_EQ(o.order, 1);
    char t4[] = "L.nosuch";
    EXPECT_EQ(tsop_var_lookup_silent(&o, &var, t4), 111);
    EXPECT_EQ(var, -111);
    char t5[] = "Q.gdp";
    EXPECT_EQ(tsop_var_lookup_silent(&o, &var, t5), 198);
    EXPECT_EQ(output(), "");

    EXPECT_STREQ(abbrev_tsvarname("LL.gdp", 12), "L2.gdp");
    EXPECT_STREQ(abbrev_tsvarname("gdp", 12), "gdp");
}

}  // namespace
