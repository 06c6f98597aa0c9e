// The expression compiler: the code it writes for representative
// expressions, literal de-duplication, the code and stack limits, the
// referenced-variable list and the compile errors with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/labels.h"
#include "engine/data/pool.h"
#include "engine/data/storage_type.h"
#include "engine/data/strl.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/expr_query.h"
#include "engine/expr/str_value.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/stored_results.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

struct Compiled {
    int rc = 0;
    std::vector<int> code;
    int result_type = -1;
    int nnum = 0;
    int nstr = 0;
    std::vector<double> num;
    std::vector<std::string> str;
    std::string out;
};

class ExprCompileTest : public ::testing::Test {
protected:
    output_capture::Capture out;
    DsaStore *store = nullptr;
    DsaStore *saved = nullptr;
    int16_t saved_version = 0;
    uint8_t saved_abbrev = 0;

    void SetUp() override {
        static bool started = false;
        if (!started) {
            started = true;
            init_numeric_limits();
            scratch_init(nullptr);
        }
        saved = dsa_current;
        saved_version = version_in_force;
        saved_abbrev = varabbrev;
        version_in_force = 1400;
        varabbrev = 1;
        store = dsa_create(true, false);
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(dsa_restart(store), 0);
        // x numeric (1), s string (2), then names that share prefixes.
        ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, "x"), 0);
        ASSERT_EQ(dsa_add_var(store, 5, "s"), 0);
        ASSERT_EQ(dsa_add_var(store, ST_FLOAT, "ab"), 0);
        ASSERT_EQ(dsa_add_var(store, ST_FLOAT, "abc"), 0);
        ASSERT_EQ(dsa_add_var(store, ST_FLOAT, "zeta"), 0);
    }
    void TearDown() override {
        dsa_destroy(store);
        if (saved != nullptr) dsa_make_current(saved);
        version_in_force = saved_version;
        varabbrev = saved_abbrev;
    }

    Compiled compile(const std::string &text, int mode = EXPR_NUM_OR_STR) {
        out.clear();
        std::string line = text;
        Tokenizer tok;
        tok_init(&tok, line.data());
        auto prog = std::make_unique<ExprProgram>();
        expr_prog_clear(prog.get());
        Compiled c;
        c.rc = expr_compile(&tok, prog.get(), mode, false, false, nullptr, 0);
        for (int i = 0; i <= prog->last_code; ++i) c.code.push_back(prog->code[i]);
        c.result_type = prog->result_type;
        c.nnum = prog->nnum;
        c.nstr = prog->nstr;
        for (int i = 0; i < prog->nnum; ++i) c.num.push_back(prog->num[i]);
        for (int i = 0; i < prog->nstr; ++i)
            c.str.push_back(reinterpret_cast<const char *>(strval_data(prog->str[i])));
        expr_prog_destroy(prog.get());
        c.out = out.text();
        EXPECT_EQ(scratch_in_use(), 0u) << text;
        return c;
    }
};

std::string repeat_join(const std::string &item, const std::string &sep, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? sep : "") + item;
    return s;
}

TEST_F(ExprCompileTest, CodeOfRepresentativeExpressions) {
    struct Case {
        const char *text;
        std::vector<int> code;
        int type;
    };
    const Case cases[] = {
        {"1+2", {21, 0, 21, 1, 9}, EXPR_RESULT_NUMERIC},
        // Every operator groups from the left, ^ included.
        {"2^3^2", {21, 0, 21, 1, 12, 21, 0, 12}, EXPR_RESULT_NUMERIC},
        {"-2^2", {21, 0, 21, 0, 12, 54}, EXPR_RESULT_NUMERIC},
        {"1-2-3", {21, 0, 21, 1, 10, 21, 2, 10}, EXPR_RESULT_NUMERIC},
        {"x*2 + x", {74, 1, 21, 0, 11, 74, 1, 9}, EXPR_RESULT_NUMERIC},
        {"x*-x", {74, 1, 74, 1, 54, 11}, EXPR_RESULT_NUMERIC},
        {"((x))", {74, 1}, EXPR_RESULT_NUMERIC},
        {"(x)+(1)", {74, 1, 21, 0, 9}, EXPR_RESULT_NUMERIC},
        {"!x | x<1 & x>=2", {74, 1, 18, 74, 1, 21, 0, 7, 74, 1, 21, 1, 5, 2, 1},
         EXPR_RESULT_NUMERIC},
        {"x != 1", {74, 1, 21, 0, 4}, EXPR_RESULT_NUMERIC},
        {"x ~= 1", {74, 1, 21, 0, 4}, EXPR_RESULT_NUMERIC},
        {"s + \"a\"", {37, 2, 35, 0, 23}, EXPR_RESULT_STRING},
        {"s == \"a\"", {37, 2, 35, 0, 38}, EXPR_RESULT_NUMERIC},
        {"s*3", {37, 2, 21, 0, 386}, EXPR_RESULT_STRING},
        {"3*s", {21, 0, 37, 2, 386}, EXPR_RESULT_STRING},
        {"x[_n-1]", {76, 21, 0, 10, 75, 1}, EXPR_RESULT_NUMERIC},
        {"s[1]", {21, 0, 36, 2}, EXPR_RESULT_STRING},
        {"_N + _pi", {77, 21, 0, 9}, EXPR_RESULT_NUMERIC},
        {"1e-5 + .5e+3", {21, 0, 21, 1, 9}, EXPR_RESULT_NUMERIC},
        {"zeta", {74, 5}, EXPR_RESULT_NUMERIC},
        // Arguments compile last first, so the first ends on top.
        {"max(x, 1)", {21, 0, 74, 1, 87, 2}, EXPR_RESULT_NUMERIC},
        {"round(x)", {74, 1, 89, 1}, EXPR_RESULT_NUMERIC},
        {"round(x, 0.1)", {21, 0, 74, 1, 89, 2}, EXPR_RESULT_NUMERIC},
        {"abs(x)", {74, 1, 19}, EXPR_RESULT_NUMERIC},
        {"substr(s, 2, 1)", {21, 0, 21, 1, 37, 2, 29}, EXPR_RESULT_STRING},
        {"cond(x, s, s)", {37, 2, 37, 2, 74, 1, 110, 3}, EXPR_RESULT_STRING},
        {"cond(x, 1, 2, 3)", {21, 0, 21, 1, 21, 2, 74, 1, 79, 4}, EXPR_RESULT_NUMERIC},
        {"inlist(x, 1)", {21, 0, 74, 1, 180, 2}, EXPR_RESULT_NUMERIC},
        {"inrange(s, s, s)", {37, 2, 37, 2, 37, 2, 179}, EXPR_RESULT_NUMERIC},
        {"missing()", {209, 212}, EXPR_RESULT_NUMERIC},
        {"missing(x, s)", {37, 2, 74, 1, 209, 210, 211, 212}, EXPR_RESULT_NUMERIC},
        {"sum(x)", {74, 1, 22, 1}, EXPR_RESULT_NUMERIC},
        {"string(x)", {74, 1, 28, 1}, EXPR_RESULT_STRING},
        {"invt(5, 0.9)", {21, 0, 21, 1, 382}, EXPR_RESULT_NUMERIC},
        {"date(s, s)", {37, 2, 37, 2, 308}, EXPR_RESULT_NUMERIC},
        {"rnormal()", {333}, EXPR_RESULT_NUMERIC},
        {"maxint()", {21, 0}, EXPR_RESULT_NUMERIC},
    };
    for (const Case &c : cases) {
        Compiled r = compile(c.text);
        EXPECT_EQ(r.rc, 0) << c.text << ": " << r.out;
        EXPECT_EQ(r.code, c.code) << c.text;
        EXPECT_EQ(r.result_type, c.type) << c.text;
    }
}

TEST_F(ExprCompileTest, LiteralsAreReadAtCompileTime) {
    Compiled r = compile("_pi + maxint() + maxlong() + byteorder()");
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.num, (std::vector<double>{3.141592653589793, 32740, 2147483620, 2}));
    r = compile("\"ab\" + `\"c\"d\"'");
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.str, (std::vector<std::string>{"ab", "c\"d"}));
    // Commas and operators inside quotes split nothing.
    r = compile("inlist(s, \"a,b\", `\"c,\"d\"'+\"-\") + (`\"x\"'==s)");
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.code, (std::vector<int>{35, 0, 35, 1, 23, 35, 2, 37, 2, 181, 3, 35, 3, 37, 2,
                                        38, 9}));
    EXPECT_EQ(r.str, (std::vector<std::string>{"c,\"d", "-", "a,b", "x"}));
}

TEST_F(ExprCompileTest, VersionDecidesUnaryPrecedenceAndOldNames) {
    version_in_force = 400;
    EXPECT_EQ(compile("-2^2").code, (std::vector<int>{21, 0, 54, 21, 0, 12}));
    version_in_force = 600;
    EXPECT_EQ(compile("invchi(5, 0.9)").code, (std::vector<int>{21, 0, 21, 1, 104}));
    EXPECT_EQ(compile("invt(5, 0.9)").code.back(), 382);
    version_in_force = 920;
    EXPECT_EQ(compile("normd(0)").code, (std::vector<int>{21, 0, 69}));
    EXPECT_EQ(compile("date(s, s)").code.back(), 26);
    version_in_force = 1000;
    EXPECT_EQ(compile("Binomial(10, 3, 0.5)").rc, 0);
    Compiled r = compile("normd(0)");
    EXPECT_EQ(r.rc, 133);
    EXPECT_EQ(r.out, "unknown function normd()");
    version_in_force = 1010;
    EXPECT_EQ(compile("Binomial(10, 3, 0.5)").rc, 133);
    EXPECT_EQ(compile("invchi(5, 0.9)").rc, 133);
}

TEST_F(ExprCompileTest, MatrixExpressions) {
    // Inside matrix parentheses "," and "\\" join; numbers become 1 x 1.
    Compiled r = compile("(1,2\\3,4)", EXPR_MATRIX);
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.code, (std::vector<int>{21, 0, 119, 21, 1, 119, 124, 21, 2, 119, 21, 3, 119,
                                        124, 125}));
    EXPECT_EQ(r.result_type, EXPR_RESULT_MATRIX);
    r = compile("I(2)*2 - e(b)'", EXPR_MATRIX);
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.code, (std::vector<int>{21, 0, 113, 21, 0, 122, 35, 0, 111, 134, 123, 116, 118}));
    EXPECT_EQ(compile("1+1", EXPR_MATRIX).rc, 109);
    EXPECT_EQ(compile("1+1", EXPR_NUM_OR_MATRIX).rc, 0);
    r = compile("e(b)", EXPR_NUMERIC);
    EXPECT_EQ(r.rc, 509);
    EXPECT_EQ(compile("I(2)", EXPR_NUMERIC).rc, 133);
}

TEST_F(ExprCompileTest, StandardTokenizerCompiles) {
    std::string line = "x + 1 if zeta";
    tok_init(&cmd_tok, line.data());
    ExprProgram prog;
    expr_prog_clear(&prog);
    ASSERT_EQ(expr_compile_std(&prog, EXPR_NUMERIC, false, false), 0);
    EXPECT_EQ(std::vector<int>(prog.code, prog.code + prog.last_code + 1),
              (std::vector<int>{74, 1, 21, 0, 9}));
    EXPECT_STREQ(tok_rest(&cmd_tok), "if zeta");
    tok_init(&cmd_tok, line.data());
    ASSERT_EQ(expr_compile_matrix(&prog, EXPR_NUMERIC, false, true, false), 0);
    EXPECT_EQ(prog.last_code, -1);
    EXPECT_EQ(std::string(prog.text_begin, prog.text_end), "x + 1");
}

TEST_F(ExprCompileTest, TimeSeriesOperators) {
    Compiled r = compile("L.x");
    EXPECT_EQ(r.rc, 111);
    EXPECT_EQ(r.out, "time variable not set");
    // Deferred compiles skip the settings check.
    std::string line = "L.x + L2.x - L.x + D0.x";
    tok_init(&cmd_tok, line.data());
    ExprProgram prog;
    expr_prog_clear(&prog);
    ASSERT_EQ(expr_compile_std(&prog, EXPR_NUMERIC, false, false), 0);
    EXPECT_EQ(std::vector<int>(prog.code, prog.code + prog.last_code + 1),
              (std::vector<int>{109, 0, 1, 109, 1, 1, 109, 0, 1, 10, 9, 74, 1, 9}));
    ASSERT_EQ(prog.nstr, 2);
    EXPECT_STREQ(reinterpret_cast<const char *>(strval_data(prog.str[0])), "L.");
    EXPECT_STREQ(reinterpret_cast<const char *>(strval_data(prog.str[1])), "L2.");
    expr_prog_destroy(&prog);
    r = compile("L.nosuch");
    EXPECT_EQ(r.rc, 111);
    EXPECT_EQ(r.out, "L.nosuch not found");
}

TEST_F(ExprCompileTest, ValueLabelDereference) {
    // Label "lbl": 1 "one", .a "dot a" (long codes, texts after the offsets).
    const std::string texts = std::string("one") + '\0' + "dot a" + '\0';
    const int32_t size = 8 + 8 * 2 + static_cast<int32_t>(texts.size());
    auto *vl = static_cast<ValueLabel *>(pool_create("lbl", POOL_VALUE_LABEL, size, size));
    ASSERT_NE(vl, nullptr);
    vl->n = 2;
    vl->textsize = static_cast<int32_t>(texts.size());
    vlab_off(vl)[0] = 0;
    vlab_off(vl)[1] = 4;
    vlab_val(vl)[0] = 1;
    vlab_val(vl)[1] = MissingValue::of_long(1);
    std::memcpy(vlab_text_area(vl), texts.data(), texts.size());

    Compiled r = compile("\"one\":lbl + \"dot a\":lbl");
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.num, (std::vector<double>{1, MissingValue::of_double(1)}));
    EXPECT_EQ(r.out, "");
    r = compile("\"two\":lbl");
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.num, (std::vector<double>{system_missing}));
    EXPECT_EQ(r.out, "(value label dereference \"two\":lbl not found)");
    pool_free(vl);
}

TEST_F(ExprCompileTest, LiteralsAreStoredOnce) {
    Compiled r = compile("1 + 1 + 1 + 1");
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.nnum, 1);
    r = compile("\"a\" + \"a\" + \"b\" + \"a\"");
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.nstr, 2);

    // 0 and -0 share an entry; a NaN never matches.
    ExprProgram prog;
    expr_prog_clear(&prog);
    int i0 = -1, i1 = -1, i2 = -1, i3 = -1;
    ASSERT_EQ(expr_add_num_literal(&prog, 0.0, &i0), 0);
    ASSERT_EQ(expr_add_num_literal(&prog, -0.0, &i1), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ASSERT_EQ(expr_add_num_literal(&prog, nan, &i2), 0);
    ASSERT_EQ(expr_add_num_literal(&prog, nan, &i3), 0);
    EXPECT_EQ(i0, i1);
    EXPECT_NE(i2, i3);
    EXPECT_EQ(prog.nnum, 3);
}

TEST_F(ExprCompileTest, LiteralPoolLimits) {
    ExprProgram prog;
    expr_prog_clear(&prog);
    int index = 0;
    for (int i = 0; i < EXPR_NUM_LITERALS; ++i)
        ASSERT_EQ(expr_add_num_literal(&prog, i, &index), 0);
    EXPECT_EQ(expr_add_num_literal(&prog, 5, &index), 0);  // a repeat still fits
    out.clear();
    EXPECT_EQ(expr_add_num_literal(&prog, 1e6, &index), 130);
    EXPECT_EQ(out.text(), "too many numeric literals");

    for (int i = 0; i < EXPR_STR_LITERALS; ++i) {
        std::string t = std::to_string(i);
        ASSERT_EQ(expr_str_literal_text(&prog, t.data(), false, &index), 0);
    }
    out.clear();
    char extra[] = "extra";
    EXPECT_EQ(expr_str_literal_text(&prog, extra, false, &index), 130);
    EXPECT_EQ(out.text(), "too many string literals");
    out.clear();
    EXPECT_EQ(expr_add_str_literal(&prog, nullptr, &index), 9567);
    EXPECT_EQ(out.text(), "invalid NULL string literal");
    expr_prog_destroy(&prog);
    EXPECT_EQ(prog.nnum, 0);
    EXPECT_EQ(prog.nstr, 0);
}

TEST_F(ExprCompileTest, ObjectLiteralsArePinnedOrBorrowed) {
    const std::string long_text(3000, 'q');
    StrValue *owned = strtemp_from_text(STRVAL_KIND_TEXT, 3001, long_text.c_str());
    StrValue *pinned = strtemp_from_text(STRVAL_KIND_TEXT, 3001, ("z" + long_text).c_str());
    ASSERT_NE(owned, nullptr);
    ASSERT_NE(pinned, nullptr);
    ASSERT_FALSE(strval_is_short(owned));
    GSO *g = reinterpret_cast<GSO *>(pinned);
    g->flags |= GSO_PINNED;
    ExprProgram prog;
    expr_prog_clear(&prog);
    int i0 = -1, i1 = -1;
    ASSERT_EQ(expr_add_str_literal(&prog, owned, &i0), 0);
    ASSERT_EQ(expr_add_str_literal(&prog, pinned, &i1), 0);
    EXPECT_EQ(prog.borrowed[i0], 0);
    EXPECT_EQ(prog.borrowed[i1], 1);
    EXPECT_NE(reinterpret_cast<GSO *>(owned)->flags & GSO_PINNED, 0);
    // The owned object is freed (the leak checker would tell); the borrowed
    // one stays alive and pinned.
    expr_prog_destroy(&prog);
    EXPECT_NE(g->flags & GSO_PINNED, 0);
    EXPECT_EQ(strval_len(pinned), 3000);
    g->flags &= static_cast<uint8_t>(~GSO_PINNED);
    gso_free(g);
}

TEST_F(ExprCompileTest, TwoHundredCodeWords) {
    // 99 _n terms take 197 words; "+ x" brings the total to exactly 200.
    const std::string base = repeat_join("_n", "+", 99);
    Compiled r = compile(base + "+x");
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.code.size(), 200u);
    r = compile(base + "+_n+_n");
    EXPECT_EQ(r.rc, 130);
    EXPECT_EQ(r.out, "expression too long");
    EXPECT_TRUE(r.code.empty());
    EXPECT_EQ(r.nnum, 0);
}

TEST_F(ExprCompileTest, PendingStringLimit) {
    // Each open concatenation keeps its left string pending.
    auto nested = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "\"a\"+(";
        s += "\"b\"";
        for (int i = 0; i < n; ++i) s += ")";
        return s;
    };
    EXPECT_EQ(compile(nested(9)).rc, 0);
    Compiled r = compile(nested(10));
    EXPECT_EQ(r.rc, 130);
    EXPECT_EQ(r.nstr, 0);
}

TEST_F(ExprCompileTest, DeepNestingIsRefusedNotOverflowed) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "-(";
    deep += "x";
    deep += std::string(5000, ')');
    Compiled r = compile(deep);
    EXPECT_EQ(r.rc, 130);
    EXPECT_EQ(r.out, "expression too long");
    // Redundant parentheses are dropped without recursion.
    r = compile(std::string(3000, '(') + "x" + std::string(3000, ')'));
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.code, (std::vector<int>{74, 1}));
}

TEST_F(ExprCompileTest, SumAccumulators) {
    Compiled r = compile(repeat_join("sum(x)", "+", 5));
    ASSERT_EQ(r.rc, 0) << r.out;
    std::vector<int> accumulators;
    for (size_t i = 0; i + 1 < r.code.size(); ++i)
        if (r.code[i] == 22) accumulators.push_back(r.code[++i]);
    EXPECT_EQ(accumulators, (std::vector<int>{1, 2, 3, 4, 5}));
    r = compile(repeat_join("sum(x)", "+", 6));
    EXPECT_EQ(r.rc, 130);
    EXPECT_EQ(r.out, "too many sum() functions");
}

TEST_F(ExprCompileTest, Errors) {
    struct Case {
        const char *text;
        int mode;
        int rc;
        const char *out;
    };
    const Case cases[] = {
        {"nosuch + 1", EXPR_NUMERIC, 111, "nosuch not found"},
        {"foo(1)", EXPR_NUMERIC, 133, "unknown function foo()"},
        {"ty(2000)", EXPR_NUMERIC, 133, "unknown function ty()"},
        {"inv(x)", EXPR_NUMERIC, 133, "unknown function inv()"},
        {"ftail(1,2,3)", EXPR_NUMERIC, 133, "unknown function ftail()"},
        {"(x + 1", EXPR_NUMERIC, 132, "too few ')' or ']'"},
        {"x + 1)", EXPR_NUMERIC, 132, "too many ')' or ']'"},
        {"\"a", EXPR_STRING, 132, "too few quotes"},
        {"x +", EXPR_NUMERIC, 198, "invalid syntax"},
        {"()", EXPR_NUMERIC, 198, "invalid syntax"},
        {"\"a\" - \"b\"", EXPR_NUM_OR_STR, 109, "type mismatch"},
        {"\"a\" == 1", EXPR_NUM_OR_STR, 109, "type mismatch"},
        {"s", EXPR_NUMERIC, 109, "type mismatch"},
        {"x", EXPR_STRING, 109, "type mismatch"},
        {"substr(2, s, 1)", EXPR_NUM_OR_STR, 109, "type mismatch"},
        {"cond(x, 1, s)", EXPR_NUM_OR_STR, 109, "type mismatch"},
        {"max(x)", EXPR_NUMERIC, 198, "invalid syntax"},
        {"inlist(x)", EXPR_NUMERIC, 198, "invalid syntax"},
        {"maxint(1)", EXPR_NUMERIC, 198, "invalid syntax"},
        {"_pi[1]", EXPR_NUMERIC, 198, "invalid syntax"},
        {"a", EXPR_NUMERIC, 111, "a ambiguous abbreviation"},
        {"missing(missing(x))", EXPR_NUMERIC, 198,
         "missing() may not be nested within missing()\ninvalid syntax"},
        {"c(nosuch)", EXPR_NUMERIC, 133, "c(nosuch) undefined"},
        {"x[1,2]", EXPR_NUMERIC, 111, "x not found"},
    };
    for (const Case &c : cases) {
        Compiled r = compile(c.text, c.mode);
        EXPECT_EQ(r.rc, c.rc) << c.text;
        EXPECT_EQ(r.out, c.out) << c.text;
        EXPECT_TRUE(r.code.empty()) << c.text;
        EXPECT_EQ(r.nnum, 0) << c.text;
        EXPECT_EQ(r.nstr, 0) << c.text;
    }
}

TEST_F(ExprCompileTest, ArgumentCountsBeforeCodeLength) {
    // 256 arguments are too many whatever the code length.
    Compiled r = compile("inlist(x," + repeat_join("1", ",", 255) + ")");
    EXPECT_EQ(r.rc, 198);
    EXPECT_EQ(r.out, "invalid syntax");
    r = compile("max(x," + repeat_join("1", ",", 255) + ")");
    EXPECT_EQ(r.rc, 198);
    r = compile("max(x," + repeat_join("1", ",", 254) + ")");
    EXPECT_EQ(r.rc, 130);  // allowed count, but the code is too long
}

TEST_F(ExprCompileTest, Abbreviations) {
    EXPECT_EQ(compile("ab").code, (std::vector<int>{74, 3}));   // exact wins
    EXPECT_EQ(compile("abc").code, (std::vector<int>{74, 4}));
    EXPECT_EQ(compile("ze").code, (std::vector<int>{74, 5}));   // unique prefix
    varabbrev = 0;
    Compiled r = compile("ze");
    EXPECT_EQ(r.rc, 111);
    EXPECT_EQ(r.out, "ze not found");
}

TEST_F(ExprCompileTest, CollectingCompileListsVariablesOnce) {
    std::string line = "zeta + x*2 + x + string(x) + s";
    Tokenizer tok;
    tok_init(&tok, line.data());
    auto prog = std::make_unique<ExprProgram>();
    expr_prog_clear(prog.get());
    ASSERT_EQ(expr_compile_collect(&tok, prog.get(), EXPR_NUM_OR_STR, false, false, nullptr, 0),
              109);  // number + string
    EXPECT_EQ(prog->varlist, nullptr);

    line = "zeta + x*2 + x + s[1]*0";
    tok_init(&tok, line.data());
    ASSERT_EQ(expr_compile_collect(&tok, prog.get(), EXPR_NUM_OR_STR, false, false, nullptr, 0),
              109);
    line = "zeta + x*2 + x";
    tok_init(&tok, line.data());
    ASSERT_EQ(expr_compile_collect(&tok, prog.get(), EXPR_NUM_OR_STR, false, false, nullptr, 0),
              0);
    ASSERT_NE(prog->varlist, nullptr);
    exprvarlist_compact(prog->varlist);
    EXPECT_EQ(std::vector<int>(prog->varlist->items, prog->varlist->items + prog->varlist->count),
              (std::vector<int>{1, 5}));
    exprvarlist_free(prog->varlist);
    prog->varlist = nullptr;
    expr_prog_destroy(prog.get());

    // A plain compile has no list.
    tok_init(&tok, line.data());
    ASSERT_EQ(expr_compile(&tok, prog.get(), EXPR_NUMERIC, false, false, nullptr, 0), 0);
    EXPECT_EQ(prog->varlist, nullptr);
}

TEST_F(ExprCompileTest, ExprQueryPostsTypeAndNames) {
    auto query = [this](const char *text) {
        out.clear();
        std::string line = text;
        tok_init(&cmd_tok, line.data());
        return expr_query_cmd(0);
    };
    auto r_text = [](const char *name) {
        char buf[256];
        if (rresult_find(name) != RESULT_MACRO) return std::string("<none>");
        return std::string(result_last_text(buf, sizeof buf));
    };
    ASSERT_EQ(query("zeta + x*2 + x"), 0);
    EXPECT_EQ(r_text("type"), "numeric");
    EXPECT_EQ(r_text("varnames"), "x zeta");
    ASSERT_EQ(query("= s + string(abc)"), 0);
    EXPECT_EQ(r_text("type"), "string");
    EXPECT_EQ(r_text("varnames"), "s abc");
    ASSERT_EQ(query("1+1"), 0);
    EXPECT_EQ(r_text("varnames"), " ");
    // A failed compile leaves r() alone.
    EXPECT_EQ(query("x + nosuch"), 111);
    EXPECT_EQ(out.text(), "nosuch not found");
    EXPECT_EQ(r_text("type"), "numeric");
    EXPECT_EQ(r_text("varnames"), " ");
    EXPECT_EQ(query("x if x"), 101);
    EXPECT_EQ(out.text(), "if not allowed");
    EXPECT_EQ(query("x, opt"), 101);
    rresult_clear();
}

TEST(ExprVarList, CompactsBeforeGrowing) {
    ExprVarList *list = exprvarlist_new();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(exprvarlist_add(list, 1 + i % 3), 0);
    EXPECT_EQ(list->capacity, 100);
    exprvarlist_compact(list);
    EXPECT_EQ(std::vector<int>(list->items, list->items + list->count),
              (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(exprvarlist_add(nullptr, 1), 1);
    exprvarlist_reset(list, true);
    EXPECT_EQ(list->count, 0);
    exprvarlist_free(list);
    exprvarlist_free(nullptr);
}

TEST_F(ExprCompileTest, AlternativeNamesAreAllNumeric) {
    // Names of 129 bytes each, as a command's own table gives them.
    char names[2 * 129] = {};
    std::snprintf(names, 129, "%s", "s");
    std::snprintf(names + 129, 129, "%s", "other");
    std::string line = "s + other";
    Tokenizer tok;
    tok_init(&tok, line.data());
    ExprProgram prog;
    expr_prog_clear(&prog);
    ASSERT_EQ(expr_compile(&tok, &prog, EXPR_NUMERIC, false, false, names, 2), 0);
    EXPECT_EQ(std::vector<int>(prog.code, prog.code + prog.last_code + 1),
              (std::vector<int>{74, 1, 74, 2, 9}));
    EXPECT_EQ(prog.names, nullptr);
}

}  // namespace
