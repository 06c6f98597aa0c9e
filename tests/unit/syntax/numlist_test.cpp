// Numlist grammar: ranges, steps, series, order and bound flags, and the
// integer form used by operator lists.
#include <gtest/gtest.h>

#include <string>

#include "engine/interp/tokenizer.h"
#include "engine/syntax/numlist.h"
#include "engine/system/numeric_limits.h"

namespace {

std::string run(const char *text, int flags = 0, int mincount = 0, int maxcount = 100,
                double min = 0, double max = 0) {
    double out[100];
    Tokenizer tok;
    std::string line = text;
    tok_init(&tok, line.data());
    int n = numlist_parse_core(&tok, out, mincount, maxcount, flags, min, max, "");
    if (n < 0) return "rc " + std::to_string(-n);
    std::string s;
    char buf[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%.17g", out[i]);
        s += (i ? " " : "") + std::string(buf);
    }
    return s;
}

std::string run_int(const char *text, int flags = 0, int maxcount = 100, const char *term = "") {
    int32_t out[100];
    Tokenizer tok;
    int n = numlist_parse_int_text(&tok, text, out, 0, maxcount, flags, 1, 10, term);
    if (n < 0) return "rc " + std::to_string(-n);
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(out[i]);
    return s;
}

}  // namespace

TEST(Numlist, Grammar) {
    init_numeric_limits();
    struct Case {
        const char *text;
        int flags;
        const char *result;
    };
    const Case cases[] = {
        {"1 2 3", 0, "1 2 3"},
        {"1,2 , 3", 0, "1 2 3"},
        {"1/5", 0, "1 2 3 4 5"},
        {"5/1", 0, "5 4 3 2 1"},
        {"3/3", 0, "3"},
        {"1(2)10", 0, "1 3 5 7 9"},
        {"10(2)1", 0, "10 8 6 4 2"},
        {"10(-2)1", 0, "10 8 6 4 2"},
        {"10[-2]0", 0, "10 8 6 4 2 0"},
        {"1 3 to 11", 0, "1 3 5 7 9 11"},
        {"1 3:11", 0, "1 3 5 7 9 11"},
        {"1 to 5", 0, "rc 121"},
        {"3:7", 0, "rc 121"},
        {"1 3 to 3", 0, "rc 121"},
        {"0(.1)1", 0, "0 0.10000000000000001 0.20000000000000001 0.30000000000000004 0.40000000000000002 0.5 0.59999999999999998 0.69999999999999996 0.79999999999999993 0.89999999999999991 1"},
        {"0(.3)1", 0, "0 0.29999999999999999 0.59999999999999998 0.89999999999999991"},
        {"1.5/3", 0, "1.5 2.5"},
        {"0(0)1", 0, "rc 121"},
        {"2(0)2", 0, "2"},
        {"1(2]3", 0, "rc 121"},
        {"1 1 2", 1, "rc 124"},
        {"1/5", 2, "rc 124"},
        {"5/1", 2, "5 4 3 2 1"},
        {"1(.5)2", 512, "rc 126"},
        {"1.5", 512, "rc 126"},
        {".", 0, "rc 127"},
        {".a", 64, "8.990660123939097e+307"},
        {"1/.", 64, "rc 121"},
        {"x", 0, "rc 121"},
        {"3 1 2", 32, "1 2 3"},
    };
    for (const Case &c : cases) EXPECT_EQ(run(c.text, c.flags), c.result) << c.text;
}

TEST(Numlist, CountsAndBounds) {
    EXPECT_EQ(run("7", 0, 2, 100), "rc 122");
    EXPECT_EQ(run("1/4", 0, 0, 3), "rc 123");
    EXPECT_EQ(run("1 2 3", 0, 0, 3), "1 2 3");
    EXPECT_EQ(run("0 9.5", 8 | 256, 0, 100, 0, 10), "0 9.5");
    EXPECT_EQ(run("10", 8 | 256, 0, 100, 0, 10), "rc 125");
    EXPECT_EQ(run("0", 128, 0, 100, 0, 10), "rc 125");
    EXPECT_EQ(run("1/11", 16, 0, 100, 0, 10), "rc 125");
}

TEST(Numlist, IntegerForm) {
    EXPECT_EQ(run_int("1/3"), "1 2 3");
    EXPECT_EQ(run_int("1 3)", 0, 100, ")"), "1 3");
    EXPECT_EQ(run_int("2(0)2"), "rc 121");
    EXPECT_EQ(run_int("1.5"), "rc 121");
    EXPECT_EQ(run_int("0", 8), "rc 125");
    EXPECT_EQ(run_int("1/20", 16), "rc 125");
    EXPECT_EQ(run_int("1/5", 0, 3), "rc 123");
    EXPECT_EQ(run_int("1 3 to 9"), "1 3 5 7 9");
    EXPECT_EQ(run_int("3 1 2", 32), "1 2 3");
}
