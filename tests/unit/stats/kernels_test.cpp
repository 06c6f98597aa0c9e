// The compensated-summation step and the line cutting of titles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stats/summarize_detail.h"
#include "engine/stats/weighted_sums.h"

namespace {

TEST(CompSum, KeepsTermsLostToRounding) {
    struct Case {
        std::vector<double> xs;
        double sum;
    };
    const Case cases[] = {
        {{1e16, 1, -1e16}, 1},
        {{1, 1e16, -1e16}, 1},
        {{1e16, 1, 1, -1e16}, 2},
        {{1, 1e-16, 1e-16}, 1.0000000000000002},
        {{3, 3}, 6},  // equal exponents
    };
    for (const Case &c : cases) {
        CompSum s;
        for (double x : c.xs) s.add(x);
        EXPECT_EQ(s.value(), c.sum);
    }
}

TEST(CompSum, ErrorOfOneStep) {
    double err = 0, old = 1e16;
    const double now = old + 1;
    fast2sum_err_add(&err, &now, &old, 1);
    EXPECT_EQ(now, 1e16);
    EXPECT_EQ(err, 1);
}

TEST(TextPiece, CutsAtBlanksOrInsideLongWords) {
    struct Case {
        const char *src;
        int width, k;
        bool brk;
        const char *line;
    };
    const Case cases[] = {
        {"aaa bbb ccc", 7, 1, true, "aaa bbb"},
        {"aaa bbb ccc", 7, 2, true, "ccc"},
        {"aaa bbb ccc", 7, 3, true, ""},
        {"aaa bbb ccc", 2, 1, true, "aa"},
        {"aaa bbb ccc", 2, 1, false, "aaa"},
        {"   lead", 10, 1, true, "lead"},
        {"\xc3\xa9\xc3\xa9", 3, 1, true, "\xc3\xa9"},  // never inside a character
    };
    for (const Case &c : cases)
        EXPECT_EQ(text_piece_bytes(c.k, c.width, c.src, c.brk), c.line) << c.src << " " << c.width;
}

}  // namespace
