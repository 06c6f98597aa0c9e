// Values and internal names of coefficient terms.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/matrix/coef_term.h"
#include "engine/system/numeric_limits.h"

namespace {

class CoefTermTest : public ::testing::Test {
protected:
    DsaStore *s = nullptr;
    DsaStore *prev = nullptr;
    // grp, sex, age at four observations; the last has age missing.
    void SetUp() override {
        s = dsa_create(false, true);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_restart(s), 0);
        prev = dsa_make_current(s);
        ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "grp", "%9.0g"), 0);
        ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "sex", "%9.0g"), 0);
        ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "age", "%9.0g"), 0);
        ASSERT_EQ(dsa_add_obs(s, 5, true), 0);
        const double M = MissingValue::DOUBLE_DOT;
        const double rows[5][3] = {{2, 1, 30}, {3, 1, 40}, {M, 0, 50}, {2.5, 1, 60}, {3, 1, M}};
        for (int i = 0; i < 5; ++i)
            for (int v = 0; v < 3; ++v) dsa_set_num(s, v + 1, i + 1, rows[i][v]);
    }
    void TearDown() override {
        dsa_make_current(prev);
        dsa_destroy(s);
    }
};

TEST_F(CoefTermTest, ValuesByObservation) {
    const double M = MissingValue::DOUBLE_DOT;
    struct Case {
        const char *text;
        double want[5];
    };
    const Case cases[] = {
        {"2.grp", {1, 0, M, 0, 0}},
        {"2b.grp", {0, 0, M, 0, 0}},
        {"2.grp#c.age", {30, 0, M, 60, M}},
        {"2.grp#1.sex", {1, 0, M, 1, 0}},  // 2.5 truncates to 2 inside a cell
        {"o.age", {0, 0, 0, 0, M}},
        {"age", {30, 40, 50, 60, M}},
        {"3.grp#c.age", {0, 40, M, 0, M}},
    };
    for (const Case &c : cases) {
        CoefTerm t;
        ASSERT_EQ(coef_term_parse(&t, c.text, true, nullptr, 0), 0) << c.text;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(coef_term_value(&t, i + 1), c.want[i]) << c.text << " obs " << i + 1;
    }
}

TEST_F(CoefTermTest, InternalNamesAndBadTexts) {
    struct Case {
        const char *text, *name;
    };
    const Case cases[] = {
        {"2b.grp#1.sex#c.age", "I2B.grp#I1.sex#C.age"},
        {"oL2.age", "OL2.age"},
        {"o.age", "O.age"},
        {"3o.grp", "I3O.grp"},
        {"age", "age"},
    };
    for (const Case &c : cases) {
        CoefTerm t;
        ASSERT_EQ(coef_term_parse(&t, c.text, true, nullptr, 0), 0) << c.text;
        char out[64];
        ASSERT_EQ(coef_term_name(&t, out, sizeof out, nullptr), 0);
        EXPECT_EQ(std::string(out), c.name);
        char small[3];
        EXPECT_EQ(coef_term_name(&t, small, sizeof small, nullptr), 1000);
    }
    CoefTerm t;
    EXPECT_EQ(coef_term_parse(&t, "2.nosuch", true, nullptr, 0), 111);
    EXPECT_EQ(coef_term_parse(&t, "2x.grp", true, nullptr, 0), 198);
    // Not a term, so the stripe grammar takes it whole as a name: unknown.
    EXPECT_EQ(coef_term_parse(&t, "grp#", true, nullptr, 0), 111);
}

}  // namespace
