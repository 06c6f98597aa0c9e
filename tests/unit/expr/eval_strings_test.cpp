// String values: the two forms, the pool, comparison and the string
// operators, alone and through the evaluator.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/strl.h"
#include "engine/system/numeric_limits.h"
#include "tests/unit/expr/eval_test_programs.h"

namespace {

constexpr double DOT = MissingValue::DOUBLE_DOT;

struct Value {
    StrValue *v;
    explicit Value(StrValue *x) : v(x) {}
    Value(const char *s) : v(strtemp_from_text(130, static_cast<int>(std::strlen(s)) + 1, s)) {}
    ~Value() { strtemp_free(v); }
    Value(const Value &) = delete;
    std::string text() const {
        return std::string(reinterpret_cast<const char *>(strval_data(v)),
                           static_cast<size_t>(strval_len(v)));
    }
};

TEST(StrValues, ShortAndObjectForms) {
    std::string t2045(2045, 'x'), t2046(2046, 'y');
    Value a(t2045.c_str()), b(t2046.c_str());
    EXPECT_TRUE(strval_is_short(a.v));
    EXPECT_FALSE(strval_is_short(b.v));
    EXPECT_EQ(strval_len(a.v), 2045);
    EXPECT_EQ(strval_len(b.v), 2046);
    EXPECT_EQ(b.text(), t2046);

    Value empty(strtemp_from_text(130, 0, nullptr));
    EXPECT_EQ(strval_len(empty.v), 0);
    EXPECT_EQ(strval_len(nullptr), 0);
    EXPECT_EQ(strval_data(nullptr)[0], 0);
    // Failure codes of the strL layer read as empty text.
    EXPECT_EQ(strval_len(reinterpret_cast<StrValue *>(uintptr_t{2})), 0);
    EXPECT_EQ(strval_kind(reinterpret_cast<StrValue *>(uintptr_t{3})), 130);

    const char bin[] = {'a', 0, 'b'};
    Value c(strtemp_from_text(129, 3, bin));
    EXPECT_EQ(strval_kind(c.v), 129);
    EXPECT_EQ(strval_len(c.v), 3);
    char out[8];
    EXPECT_EQ(strval_copy_to_buffer(c.v, out, sizeof out), 0);
    EXPECT_STREQ(out, "a");
    EXPECT_EQ(strval_copy_to_buffer(c.v, out, 0), 1);
}

TEST(StrValues, PoolKeepsAtMostFiftyBuffers) {
    strpool_init(1);
    StrValue *vals[STRPOOL_CAPACITY + 1];
    for (auto &v : vals) v = strtemp_empty();
    for (auto &v : vals) strtemp_free(v);
    EXPECT_EQ(str_pool.top, STRPOOL_CAPACITY);  // the 51st was freed
    StrValue *again = strtemp_empty();
    EXPECT_EQ(str_pool.top, STRPOOL_CAPACITY - 1);
    strtemp_free(again);
    EXPECT_EQ(strpool_init(2), 1);
    strpool_drain();
    EXPECT_EQ(str_pool.top, 0);
    EXPECT_EQ(str_pool.on, 0);
}

TEST(StrValues, ComparisonOrder) {
    struct Case {
        const char *a, *b;
        int expect;
    };
    const Case cases[] = {
        {"ab", "abc", -1}, {"", "", 0}, {"", "a", -1}, {"a", "", 1},
        {"\xE9", "z", 1},  {"b", "a", 1}, {"same", "same", 0},
    };
    for (const Case &c : cases) {
        Value a(c.a), b(c.b);
        EXPECT_EQ(strval_compare(a.v, b.v), c.expect) << c.a << " vs " << c.b;
    }
    // Binary values compare over all their bytes, NULs included.
    const char b1[] = {'a', 0, 'b'}, b2[] = {'a', 0, 'c'};
    Value x(strtemp_from_text(129, 3, b1)), y(strtemp_from_text(129, 3, b2));
    EXPECT_EQ(strval_compare(x.v, y.v), -1);
}

TEST(StrValues, ConcatenationAndRepetition) {
    StrValue *left = strtemp_from_text(130, 2, "a");
    StrValue *none = strtemp_empty();
    EXPECT_EQ(strval_concat(left, none), left);  // the left operand itself
    StrValue *none2 = strtemp_empty();
    EXPECT_EQ(strval_concat(none, none2), none2);
    strtemp_free(left);
    strtemp_free(none);
    strtemp_free(none2);

    Value ab("ab");
    Value r1(strval_repeat(ab.v, 2.9));
    EXPECT_EQ(r1.text(), "abab");
    Value r2(strval_repeat(ab.v, DOT));
    EXPECT_EQ(r2.text(), "");
    Value r3(strval_repeat(ab.v, -3));
    EXPECT_EQ(r3.text(), "");
    Value r4(strval_repeat(ab.v, 1100));  // 2200 bytes: an object
    EXPECT_EQ(strval_len(r4.v), 2200);
    EXPECT_FALSE(strval_is_short(r4.v));
}

TEST(StrValues, DisplayCopyShowsNulsAndCuts) {
    const char bin[] = {'a', 0, 'b'};
    Value v(strtemp_from_text(129, 3, bin));
    StrValue *g = nullptr;
    EXPECT_EQ(str_display_copy(&g, v.v, 80, 0, 0), 0);
    EXPECT_EQ(Value(g).text(), "a\\0b");
    Value longer("abcdefghij");
    EXPECT_EQ(str_display_copy(&g, longer.v, 5, 0, 1), 0);
    EXPECT_EQ(Value(g).text(), "abc..");
    EXPECT_EQ(str_display_width(longer.v, 5, 0, 1), 3);
    Value wide("\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD");  // three 2-column characters
    EXPECT_EQ(str_display_copy(&g, wide.v, 5, 0, 1), 0);
    EXPECT_EQ(Value(g).text(), "\xE4\xB8\xAD..");
}

TEST(StrValues, Substrings) {
    Value v("abcdef");
    EXPECT_EQ(Value(strval_substr(v.v, 2, 3)).text(), "bcd");
    EXPECT_EQ(Value(strval_substr(v.v, 5, MissingValue::DOUBLE_DOT)).text(), "ef");
    EXPECT_EQ(Value(strval_substr(v.v, -1, 2)).text(), "ab");
    EXPECT_EQ(Value(strval_substr(v.v, 7, 2)).text(), "");
    EXPECT_EQ(Value(strval_substr(v.v, 2, 0)).text(), "");
    char out[4];
    EXPECT_STREQ(strval_copy(out, v.v, sizeof out), "abc");
    EXPECT_STREQ(strval_copy_old(out, v.v, sizeof out), "abc");
}

TEST(StrValues, CBufferCopies) {
    Value v("  padded  ");
    char out[32];
    EXPECT_STREQ(strval_to_cbuf(out, v.v, sizeof out), "  padded  ");
    EXPECT_STREQ(strval_to_cbuf_ltrim(out, v.v, sizeof out), "padded  ");
    EXPECT_STREQ(strval_to_cbuf_trim(out, v.v, sizeof out), "padded");
    EXPECT_STREQ(strval_to_cbuf(out, v.v, 4), "  p");
}

TEST(EvalStrings, OperatorsThroughPrograms) {
    TestProgram cat;  // "ab" + "cd"
    cat.str("ab").str("cd").op(EXOP_STR_CONCAT);
    EXPECT_EQ(cat.text(), "abcd");

    TestProgram rep;  // "ab" * 3
    rep.str("ab").num(3).op(EXOP_STR_REPEAT).string();
    EXPECT_EQ(rep.text(), "ababab");

    struct Case {
        const char *a, *b;
        int op;
        double expect;
    };
    const Case cases[] = {
        {"a", "b", EXOP_STR_LT, 1}, {"a", "b", EXOP_STR_GT, 0}, {"a", "a", EXOP_STR_EQ, 1},
        {"a", "a", EXOP_STR_NE, 0}, {"b", "a", EXOP_STR_GE, 1}, {"a", "ab", EXOP_STR_LE, 1},
        {"", "a", EXOP_STR_LT, 1},
    };
    for (const Case &c : cases) {
        TestProgram t;
        t.str(c.a).str(c.b).op(c.op).numeric();
        EXPECT_EQ(t.value(), c.expect) << c.a << " " << c.op << " " << c.b;
    }
}

TEST(EvalStrings, StringCond) {
    struct Case {
        double x;
        int n;
        const char *expect;
    };
    const Case cases[] = {{DOT, 3, "s1"}, {DOT, 4, "s3"}, {0, 4, "s2"}, {2, 4, "s1"}, {0, 3, "s2"}};
    for (const Case &c : cases) {
        TestProgram t;  // "<" + cond(x, "s1", "s2"[, "s3"])
        t.str("<");
        if (c.n == 4) t.str("s3");
        t.str("s2").str("s1").num(c.x).op(EXOP_COND_STR).op(c.n).op(EXOP_STR_CONCAT);
        EXPECT_EQ(t.text(), std::string("<") + c.expect) << c.x << " " << c.n;
    }
}

TEST(EvalStrings, MissingFunction) {
    TestProgram m1;  // missing(1, "")
    m1.op(EXOP_MISSING_BEGIN).num(1).op(EXOP_MISSING_NUM).str("").op(EXOP_MISSING_STR)
        .op(EXOP_MISSING_END).numeric();
    EXPECT_EQ(m1.value(), 1);
    TestProgram m2;  // missing(1, "a")
    m2.op(EXOP_MISSING_BEGIN).num(1).op(EXOP_MISSING_NUM).str("a").op(EXOP_MISSING_STR)
        .op(EXOP_MISSING_END).numeric();
    EXPECT_EQ(m2.value(), 0);
    TestProgram m3;  // missing(.a)
    m3.op(EXOP_MISSING_BEGIN).num(MissingValue::of_double(1)).op(EXOP_MISSING_NUM)
        .op(EXOP_MISSING_END);
    EXPECT_EQ(m3.value(), 1);
}

TEST(EvalStrings, LongResultsAreCutByTheBufferEntry) {
    std::string big(3000, 'q');
    TestProgram t;
    t.str(big.c_str());
    EXPECT_EQ(t.text().size(), 2045u);
    StrValue *v = expr_eval_strval(&t.p, 1);
    EXPECT_EQ(strval_len(v), 3000);
    strtemp_free(v);
}

}  // namespace
