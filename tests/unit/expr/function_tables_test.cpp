// The function tables: their sizes, terminators, search order and names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/expr/function_tables.h"
#include "engine/expr/opcodes.h"

namespace {
template <typename Row>
int rows(const Row *t) {
    int n = 0;
    while (t[n].code != 0) ++n;
    return n;
}
}  // namespace

TEST(FunctionTables, SizesAndUniqueNames) {
    EXPECT_EQ(rows(expr_func_table), 296);
    EXPECT_EQ(rows(expr_old_func_table), 2);
    EXPECT_EQ(rows(expr_vararg_table), 5);
    EXPECT_EQ(rows(expr_matrix_arg_table), 8);
    EXPECT_EQ(rows(expr_matmode_table), 12);
    std::set<std::string> names;
    for (const ExprFuncSpec *r = expr_func_table; r->code; ++r)
        EXPECT_TRUE(names.insert(r->name).second) << r->name;
    EXPECT_EQ(expr_function_tables.scalar, expr_func_table);
    EXPECT_EQ(expr_function_tables.multiarg, expr_vararg_table);
    EXPECT_EQ(expr_function_tables.matrix, expr_matrix_arg_table);
}

TEST(FunctionTables, Lookups) {
    struct F {
        const char *name;
        int code, nargs, argtype, result;
    };
    const F cases[] = {
        {"abs", 19, 1, 0, 0},       {"trunc", 72, 1, 0, 0},   {"Ftail", 258, 3, 0, 0},
        {"invt", 382, 2, 0, 0},     {"uniform", 501, 0, 0, 0}, {"mdyhms", 326, 6, 0, 0},
        {"strpos", 27, 2, 1, 0},    {"regexr", 246, 3, 1, 1},  {"regexs", 247, 1, 0, 1},
        {"lower", 30, 1, 1, 1},     {"_by", 184, 0, 0, 0},     {"strserset", 195, 2, 0, 1},
        {"autocode", 86, 4, 0, 0},  {"nchi", 99, 3, 0, 0},     {"chi2den", 376, 2, 0, 0},
    };
    for (const F &f : cases) {
        const ExprFuncSpec *r = expr_func_find(f.name);
        ASSERT_NE(r, nullptr) << f.name;
        EXPECT_EQ(r->code, f.code) << f.name;
        EXPECT_EQ(r->nargs, f.nargs) << f.name;
        EXPECT_EQ(r->argtype, f.argtype) << f.name;
        EXPECT_EQ(r->result, f.result) << f.name;
    }
    for (const char *missing : {"ftail", "FTAIL", "sum", "cond", "inv", "", "round"})
        EXPECT_EQ(expr_func_find(missing), nullptr) << missing;
    EXPECT_EQ(expr_vararg_find("round")->code, 89);
    EXPECT_EQ(expr_vararg_find("round")->max_args, 2);
    EXPECT_EQ(expr_vararg_find("recode")->min_args, 3);
    EXPECT_EQ(expr_matrix_arg_find("issymmetric")->code, 229);
    EXPECT_EQ(expr_matmode_find("J")->nargs, 3);
    EXPECT_EQ(expr_matmode_find("trace"), nullptr);
    EXPECT_EQ(expr_old_func_table[0].max_version, 600);
}

// The tables share the one opcode range with the operators and never use
// the numbers that are reserved.
TEST(FunctionTables, OpcodesStayInTheSharedRange) {
    auto allowed = [](int code) {
        if (code < EXPR_OPCODE_FIRST || code > EXPR_OPCODE_LAST) return false;
        if (code == 98 || code == 200 || code == 201) return false;
        if (code >= 273 && code <= 279) return false;
        return !(code >= 282 && code <= 291);
    };
    int rows = 0;
    for (const ExprFuncSpec *r = expr_func_table; r->code != 0; ++r, ++rows)
        EXPECT_TRUE(allowed(r->code)) << r->name;
    EXPECT_EQ(rows, 296);
    for (const ExprFuncSpec *r = expr_old_func_table; r->code != 0; ++r)
        EXPECT_TRUE(allowed(r->code)) << r->name;
    for (const ExprVarargSpec *r = expr_vararg_table; r->code != 0; ++r)
        EXPECT_TRUE(allowed(r->code)) << r->name;
    for (const ExprMatrixArgSpec *r = expr_matrix_arg_table; r->code != 0; ++r)
        EXPECT_TRUE(allowed(r->code)) << r->name;
    for (const ExprMatmodeSpec *r = expr_matmode_table; r->code != 0; ++r)
        EXPECT_TRUE(allowed(r->code)) << r->name;
}
