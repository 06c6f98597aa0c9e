// assert tests each by-group once when its expression cannot differ between
// observations; the scan of the compiled code must skip operand words, or a
// literal's index would read as an observation-dependent opcode.
#include <memory>
#include <string>

#include "engine/expr/expr_program.h"
#include "engine/syntax/assert_cmd.h"
#include "tests/unit/syntax/syntax_fixture.h"

namespace {

class AssertDepends : public syntax_test::SyntaxTest {
protected:
    // Whether the compiled code holds the word w anywhere (the test of
    // operand skipping means something only when it does).
    bool has_word = false;

    int depends(const std::string &text, int w = -1) {
        auto prog = std::make_unique<ExprProgram>();
        expr_prog_clear(prog.get());
        EXPECT_EQ(expr_compile(on(text), prog.get(), EXPR_NUMERIC, false, false, nullptr, 0), 0)
            << text << output();
        has_word = false;
        for (int i = 0; i <= prog->last_code; ++i) has_word = has_word || prog->code[i] == w;
        const int d = expr_depends_on_obs(prog.get());
        expr_prog_destroy(prog.get());
        return d;
    }
};

// 0 + 1 + ... + n: the last literal gets index n.
std::string literal_sum(int n) {
    std::string s = "0";
    for (int i = 1; i <= n; ++i) s += "+" + std::to_string(i);
    return s;
}

TEST_F(AssertDepends, ObservationReadsAreFoundOthersAreNot) {
    make_data({"x"}, 3);
    const struct {
        const char *text;
        int depends;
    } cases[] = {
        {"1 == 1", 0},     {"x > 0", 1},          {"_N == 3", 0},
        {"_n < 4", 1},     {"sum(1) > 0", 1},     {"x[1] > 0", 1},
        {"abs(-2) == 2", 0}, {"max(1, 2, 3) == 3", 0}, {"max(1, x) > 0", 1},
    };
    for (const auto &c : cases) EXPECT_EQ(depends(c.text), c.depends) << c.text;
}

TEST_F(AssertDepends, LiteralIndexesAreOperandsNotOpcodes) {
    // Indexes 20 and 22 equal the opcodes of uniform0() and sum().
    EXPECT_EQ(depends(literal_sum(20) + " > 0", 20), 0);
    EXPECT_TRUE(has_word);
    EXPECT_EQ(depends(literal_sum(22) + " > 0", 22), 0);
    EXPECT_TRUE(has_word);
}

}  // namespace
