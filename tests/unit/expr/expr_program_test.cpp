// Where an expression ends in a line (the lexical pass) and scan-only
// compiles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/numeric_limits.h"
#include "tests/unit/interp/output_capture.h"

namespace {

void ready() {
    static bool done = false;
    if (!done) {
        init_numeric_limits();
        scratch_init(nullptr);
        done = true;
    }
}

struct Lexed {
    int rc;
    std::string copy;  // the expression without blanks
    std::string rest;  // where the tokenizer stands afterwards
};

Lexed lex(const char *text, bool end_at_bracket = false, bool join = false) {
    std::string line = text;
    Tokenizer tok;
    tok_init(&tok, line.data());
    char buf[256];
    Lexed r;
    r.rc = expr_lex(&tok, buf, sizeof buf, end_at_bracket, join);
    r.copy = r.rc == 0 ? buf : "";
    r.rest = tok_rest(&tok);
    return r;
}

}  // namespace

TEST(ExprLex, WhereExpressionsEnd) {
    ready();
    output_capture::Capture out;
    struct Case {
        const char *text;
        const char *copy;
        const char *rest;
    };
    const Case cases[] = {
        {"x + 1 if y", "x+1", "if y"},
        {"x +1 in 3", "x+1", "in 3"},
        {"x+ 1, opt", "x+1", ", opt"},
        {"x y", "x", "y"},
        {"a == b", "a==b", ""},
        {"a = b", "a", "= b"},
        {"a != b & !c", "a!=b&!c", ""},
        {"f(a b, c) d", "f(ab,c)", "d"},
        {"\"a b\" + s t", "\"a b\"+s", "t"},
        {"`\"a \"b\" c\"' + s", "`\"a \"b\" c\"'+s", ""},
        {"x[2] ]", "x[2]", "]"},
        {"-x", "-x", ""},
        {"x {", "x", "{"},
        {"x ' y", "x'", "y"},
    };
    for (const Case &c : cases) {
        Lexed r = lex(c.text);
        EXPECT_EQ(r.rc, 0) << c.text;
        EXPECT_EQ(r.copy, c.copy) << c.text;
        EXPECT_EQ(r.rest, c.rest) << c.text;
    }
    Lexed r = lex("x] y", true);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.copy, "x");
    EXPECT_EQ(r.rest, "] y");
    r = lex("(1, 2) x", false, true);
    EXPECT_EQ(r.copy, "(1,2)");
    r = lex("1, 2", false, true);
    EXPECT_EQ(r.copy, "1,2");
    EXPECT_EQ(out.text(), "");
}

TEST(ExprLex, Failures) {
    ready();
    output_capture::Capture out;
    struct Case {
        const char *text;
        bool end_at_bracket;
        int rc;
        const char *output;
    };
    const Case cases[] = {
        {"x +", false, 198, "invalid syntax"},
        {"", false, 198, "invalid syntax"},
        {"\"abc", false, 132, "too few quotes"},
        {"`\"abc", false, 132, "too few quotes"},
        {"f(x", false, 132, "too few ')' or ']'"},
        {"x)", false, 132, "too many ')' or ']'"},
        {"x]", false, 132, "too many ')' or ']'"},
        {"(x]", true, 132, "too many ')' or ']'"},
    };
    for (const Case &c : cases) {
        out.clear();
        EXPECT_EQ(lex(c.text, c.end_at_bracket).rc, c.rc) << c.text;
        EXPECT_EQ(out.text(), c.output) << c.text;
    }
}

TEST(ExprCompile, ScanOnlyRecordsTheText) {
    ready();
    output_capture::Capture out;
    ExprProgram prog;
    expr_prog_clear(&prog);
    std::string line = "  y > 2 & z  , opt";
    Tokenizer tok;
    tok_init(&tok, line.data());
    ASSERT_EQ(expr_compile(&tok, &prog, EXPR_NUMERIC, false, true, nullptr, 0), 0);
    EXPECT_EQ(std::string(prog.text_begin, prog.text_end), "y > 2 & z");
    EXPECT_EQ(prog.last_code, -1);
    EXPECT_STREQ(tok_get(&tok, tok_delims), ",");

    tok_init(&tok, line.data());
    // Without the dataset's variables the full compile fails, emptily.
    EXPECT_EQ(expr_compile(&tok, &prog, EXPR_NUMERIC, false, false, nullptr, 0), 111);
    EXPECT_EQ(out.text(), "y not found");
    EXPECT_EQ(prog.last_code, -1);
    EXPECT_EQ(prog.nnum, 0);
    EXPECT_EQ(prog.nstr, 0);
    EXPECT_EQ(scratch_in_use(), 0u);
}

TEST(ExprHelpers, Reldif) {
    ready();
    EXPECT_EQ(expr_reldif(3, 1, 0), 1.0);
    EXPECT_EQ(expr_reldif(-1, 1, 0), 1.0);
    EXPECT_EQ(expr_reldif(2, 2, 1), 0.0);
    EXPECT_EQ(expr_reldif(system_missing, 1, 0), system_missing);
    EXPECT_EQ(expr_reldif(1, MissingValue::of_double(3), 0), system_missing);
}

TEST(ExprHelpers, StringWildcards) {
    struct W {
        const char *text, *pattern;
        int match;
    };
    const W cases[] = {
        {"abc", "a*", 1},   {"abc", "a?c", 1},  {"ac", "a?c", 0},  {"", "*", 1},
        {"a*c", "a\\*c", 1}, {"abc", "a\\*c", 0}, {"a?", "a\\?", 1}, {"abcabd", "*abd", 1},
        {"x", "", 0},       {"", "", 1},        {"mississippi", "m*iss*ppi", 1},
    };
    for (const W &w : cases)
        EXPECT_EQ(str_wildcard_match(w.text, static_cast<int>(std::strlen(w.text)), w.pattern,
                                     static_cast<int>(std::strlen(w.pattern))),
                  w.match)
            << w.text << " " << w.pattern;
}
