// The 2 x 2 entry of Fisher's exact test: the layout of its table and the
// p-values against hypergeometric sums worked by hand.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/interp/output_prims.h"
#include "engine/matrix/stored_results.h"
#include "engine/stats/fisher_2x2.h"

namespace {

double r_scalar(const char *name) { return rresult_find(name) == RESULT_SCALAR ? result_last_value() : -1; }

struct Case {
    int a, b, c, d;
    double p, p1;
};

TEST(Fisher2x2, PostsTwoAndOneSidedP) {
    // Margins 4/4 of 8: P(a = k) = C(4,k) C(4,4-k) / 70 = 1, 16, 36, 16, 1 (/70).
    // Rows 3/2, columns 2/3 for (2,1 / 0,2): P(a = k) for k = 0..2 = 1, 6, 3 (/10).
    const Case cases[] = {
        {3, 1, 1, 3, 34.0 / 70, 17.0 / 70},
        {4, 0, 0, 4, 2.0 / 70, 1.0 / 70},
        {2, 2, 2, 2, 1.0, 53.0 / 70},
        {2, 1, 0, 2, 4.0 / 10, 3.0 / 10},
    };
    for (const Case &k : cases) {
        int32_t table[3 * FISHER_ROW_STRIDE] = {};
        const int32_t cells[2][2] = {{k.a, k.b}, {k.c, k.d}};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) table[i * FISHER_ROW_STRIDE + j] = cells[i][j];
        for (int i = 0; i < 2; ++i) table[i * FISHER_ROW_STRIDE + 2] = cells[i][0] + cells[i][1];
        for (int j = 0; j < 2; ++j) table[2 * FISHER_ROW_STRIDE + j] = cells[0][j] + cells[1][j];
        table[2 * FISHER_ROW_STRIDE + 2] = k.a + k.b + k.c + k.d;
        out_break = 0;
        rresult_clear();   // as the calling command does first
        ASSERT_EQ(fisher_exact_2x2(table), 0);
        EXPECT_NEAR(r_scalar("p_exact"), k.p, 1e-12) << k.a << k.b << k.c << k.d;
        EXPECT_NEAR(r_scalar("p1_exact"), k.p1, 1e-12) << k.a << k.b << k.c << k.d;
    }
}

TEST(Fisher2x2, PendingBreakWins) {
    int32_t table[3 * FISHER_ROW_STRIDE] = {};
    table[0] = table[FISHER_ROW_STRIDE + 1] = 1;
    table[2] = table[FISHER_ROW_STRIDE + 2] = 1;
    table[2 * FISHER_ROW_STRIDE] = table[2 * FISHER_ROW_STRIDE + 1] = 1;
    table[2 * FISHER_ROW_STRIDE + 2] = 2;
    out_break = 1;
    EXPECT_EQ(fisher_exact_2x2(table), 1);
    out_break = 0;
}

}  // namespace
