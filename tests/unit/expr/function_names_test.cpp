#include "engine/expr/function_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(FunctionNames, FunctionNameTests)
{
    struct FnCase {
        const char *name;
        int scalar, multi, matrix;
    };
    const FnCase cases[] = {
        {"abs", 1, 0, 0},   {"sqrt", 1, 0, 0},  {"normprob", 1, 0, 0}, {"invFtail", 1, 0, 0},
        {"recode", 0, 1, 0}, {"irecode", 0, 1, 0}, {"max", 0, 1, 0},   {"round", 0, 1, 0},
        {"trace", 0, 0, 1}, {"issymmetric", 0, 0, 1}, {"diag0cnt", 0, 0, 1},
        {"Abs", 0, 0, 0},   {"ab", 0, 0, 0},    {"", 0, 0, 0},         {"nosuch", 0, 0, 0},
    };
    for (const FnCase &c : cases) {
        EXPECT_EQ(fn_is_function(c.name), c.scalar) << c.name;
        EXPECT_EQ(fn_is_multiarg_function(c.name), c.multi) << c.name;
        EXPECT_EQ(fn_is_matrix_function(c.name), c.matrix) << c.name;
    }
}

}  // namespace
