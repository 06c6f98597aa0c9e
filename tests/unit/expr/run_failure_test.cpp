// What a command shows when the evaluator cannot run a program: the call
// that failed is named on a line of its own, with the unknown-function code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/expr/expr_compile.h"
#include "engine/expr/function_tables.h"
#include "engine/interp/output_prims.h"
#include "tests/unit/expr/eval_test_programs.h"
#include "tests/unit/interp/output_capture.h"

namespace {

// A call with nothing on the stack fails in its own step, whether or not
// the function has a handler yet.
int failed_call_rc(const char *name) {
    const ExprFuncSpec *f = expr_func_find(name);
    if (!f) return -1;
    TestProgram t;
    t.numeric().op(f->code);
    double x = 0;
    return expr_run(&t.p, 1, &x, nullptr);
}

TEST(RunFailure, NamesTheFunctionOnItsOwnLine) {
    ASSERT_EQ(failed_call_rc("sqrt"), EXPR_RC_BAD_CODE);
    output_capture::Capture out;
    out_text("ab");
    EXPECT_EQ(expr_report_failure(EXPR_RC_BAD_CODE), 133);
    EXPECT_EQ(out.text(), "ab\nunknown function sqrt()");
}

TEST(RunFailure, AtTheStartOfALineNoBlankLine) {
    ASSERT_EQ(failed_call_rc("sqrt"), EXPR_RC_BAD_CODE);
    output_capture::Capture out;
    EXPECT_EQ(expr_report_failure(EXPR_RC_BAD_CODE), 133);
    EXPECT_EQ(out.text(), "unknown function sqrt()");
}

TEST(RunFailure, ProgramWithoutAFailingCall) {
    // A numeric program that leaves nothing on its stack.
    TestProgram t;
    t.numeric();
    t.p.last_code = 0;
    t.p.code[0] = 0;
    double x = 0;
    ASSERT_EQ(expr_run(&t.p, 1, &x, nullptr), EXPR_RC_BAD_CODE);
    output_capture::Capture out;
    EXPECT_EQ(expr_report_failure(EXPR_RC_BAD_CODE), EXPR_RC_BAD_CODE);
    EXPECT_EQ(out.text(), "expression could not be evaluated");
}

TEST(RunFailure, MemoryKeepsItsOwnMessage) {
    output_capture::Capture out;
    EXPECT_EQ(expr_report_failure(EXPR_RC_NO_MEMORY), EXPR_RC_NO_MEMORY);
    EXPECT_EQ(out.text(), "op. sys. refuses to provide memory");
}

TEST(RunFailure, SynonymsAreNamedAsWritten) {
    const ExprFuncSpec *f = expr_func_find("strlen");
    ASSERT_NE(f, nullptr);
    struct Case {
        const char *text;
        const char *name;
    } const cases[] = {
        {"strlen(s) + 1", "strlen"},
        {"1 + length (s)", "length"},
        {"mystrlen(s) + strlen(t)", "strlen"},
    };
    for (const Case &c : cases) {
        const char *name = expr_function_name_of(f->code, c.text, c.text + std::strlen(c.text));
        ASSERT_NE(name, nullptr) << c.text;
        EXPECT_STREQ(name, c.name) << c.text;
    }
    EXPECT_NE(expr_function_name_of(f->code), nullptr);
    EXPECT_EQ(expr_function_name_of(0), nullptr);
}

}  // namespace
