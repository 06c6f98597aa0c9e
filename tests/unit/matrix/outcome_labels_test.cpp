// The label shown for an outcome column: its stripe label when there is
// one, else the outcome value, else the column number.
#include <gtest/gtest.h>

#include <vector>

#include "engine/data/pool.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/outcome_labels.h"
#include "engine/system/numeric_limits.h"

namespace {

void put_bv(std::vector<double> v) {
    matrix_namespace = MATNS_ESTIMATION;
    ASSERT_NE(matrix_store("_bv", MAT_DENSE, v.data(), static_cast<int>(v.size()), 0, 0, 0,
                           static_cast<int>(v.size()) - 1),
              nullptr);
}

void clear() {
    matrix_namespace = MATNS_ESTIMATION;
    matrix_drop_all("_bv", MATNS_ESTIMATION);
    stripe_drop("_bn", STRIPE_COEF_KIND);
}

TEST(BvecLabel, StripeThenValueThenNumber) {
    clear();
    put_bv({1, 2, 3});
    ASSERT_EQ(stripe_put("_bn", STRIPE_COEF_KIND, Stripe{{"low", "_cons", ""}, {"", "_cons", ""}, {"high", "_cons", ""}}), 0);
    char buf[BVEC_LABEL_SIZE];
    const char *want[] = {"low", "2", "high", "#4"};
    for (int c = 0; c < 4; ++c) EXPECT_STREQ(bvec_label(c, buf), want[c]) << c;
    clear();
}

TEST(BvecLabel, ValueWithoutLeadingBlanksAndMissing) {
    clear();
    put_bv({1.5, system_missing, -12345678});
    char buf[BVEC_LABEL_SIZE];
    EXPECT_STREQ(bvec_label(0, buf), "1.5");
    EXPECT_STREQ(bvec_label(1, buf), "#2");
    EXPECT_STREQ(bvec_label(2, buf), "-1.2e+07");
    clear();
    EXPECT_STREQ(bvec_label(0, buf), "#1");
}

}  // namespace
