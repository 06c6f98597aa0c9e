// Linear expressions of coefficients as constraint rows: the coefficients
// and constant each side adds, the non-linear forms and the names that are
// no column.
#include "engine/system/constraint_row.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/opcodes.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/version_cmd.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"
#include "tests/unit/interp/output_capture.h"

namespace {

constexpr double NONE = -999;  // marks "the row is left as it was"

class ConstraintRow : public ::testing::Test {
protected:
    output_capture::Capture out;
    DsaStore *store = nullptr;
    DsaStore *saved = nullptr;
    Stripe cols{{"", "x1", ""}, {"", "x2", ""}, {"", "_cons", ""}};
    ConstraintEst est;

    void SetUp() override {
        static bool started = false;
        if (!started) {
            started = true;
            init_numeric_limits();
            scratch_init(nullptr);
        }
        saved = dsa_current;
        store = dsa_create(true, false);
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(dsa_restart(store), 0);
        for (const char *v : {"x1", "x2", "x3"}) ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, v), 0);
        est.width = 3;
        est.cols = &cols;
    }
    void TearDown() override {
        dsa_destroy(store);
        if (saved != nullptr) dsa_make_current(saved);
    }

    // Compiles text and adds it into a row that starts as all ones; the rc.
    int add(const std::string &text, bool right, std::vector<double> *row) {
        std::string line = text;
        Tokenizer tok;
        tok_init(&tok, line.data());
        auto prog = std::make_unique<ExprProgram>();
        expr_prog_clear(prog.get());
        EXPECT_EQ(expr_compile(&tok, prog.get(), EXPR_NUMERIC, false, false, nullptr, 0), 0) << text;
        row->assign(4, 1.0);
        int rc = expr_to_constraint(row->data(), prog.get(), est, right);
        expr_prog_destroy(prog.get());
        return rc;
    }
};

TEST_F(ConstraintRow, CoefficientsLeftConstantRight) {
    struct Case {
        const char *text;
        bool right;
        int rc;
        double x1, x2, cons, k;  // what is added to a row of ones
    } cases[] = {
        {"2*x1 + 3", false, 0, 2, 0, 0, -3},
        {"2*x1 + 3", true, 0, -2, 0, 0, 3},
        {"x1/2", false, 0, 0.5, 0, 0, 0},
        {"(x1 - x2)*4 - _cons", false, 0, 4, -4, -1, 0},
        {"-(x2 + 1)/2", false, 0, 0, -0.5, 0, 0.5},
        {"3*2", false, 0, 0, 0, 0, -6},
        {"x1*x2", false, 131, NONE, 0, 0, 0},
        {"x1/0", false, 131, NONE, 0, 0, 0},
        {"2/x1", false, 131, NONE, 0, 0, 0},
        {"x1^2", false, 131, NONE, 0, 0, 0},
        {"ln(x1)", false, 131, NONE, 0, 0, 0},
        {"x1 + x3", false, 111, NONE, 0, 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<double> row;
        EXPECT_EQ(add(c.text, c.right, &row), c.rc) << c.text;
        if (c.x1 == NONE) {
            EXPECT_EQ(row, std::vector<double>(4, 1.0)) << c.text;
            continue;
        }
        EXPECT_EQ(row, (std::vector<double>{1 + c.x1, 1 + c.x2, 1 + c.cons, 1 + c.k})) << c.text;
    }
}

TEST_F(ConstraintRow, NameThatIsNoColumnIsReported) {
    std::vector<double> row;
    ASSERT_EQ(add("x3", false, &row), 111);
    EXPECT_NE(out.text().find("regressor x3 not found"), std::string::npos) << out.text();
}

TEST_F(ConstraintRow, FamiliesThatNeedReferencesRefusePlainNames) {
    std::vector<double> row;
    est.family = EST_FAMILY_MLOGIT;
    EXPECT_EQ(add("x1", false, &row), 198);
    EXPECT_EQ(add("_cons", false, &row), 198);
    est.family = EST_FAMILY_FLAGGED_A;
    EXPECT_EQ(add("x1", false, &row), 0);
    est.family_flag = true;
    EXPECT_EQ(add("x1", false, &row), 198);
}

TEST_F(ConstraintRow, PlainNamesAreColumnsOfTheFirstEquation) {
    Stripe two{{"y1", "x1", ""}, {"y1", "_cons", ""}, {"y2", "x2", ""}, {"y2", "_cons", ""}};
    est.cols = &two;
    est.width = 4;
    auto prog = std::make_unique<ExprProgram>();
    expr_prog_clear(prog.get());
    std::string line = "_cons + x2";
    Tokenizer tok;
    tok_init(&tok, line.data());
    ASSERT_EQ(expr_compile(&tok, prog.get(), EXPR_NUMERIC, false, false, nullptr, 0), 0);
    std::vector<double> row(5, 0.0);
    EXPECT_EQ(expr_to_constraint(row.data(), prog.get(), est, false), 111);
    expr_prog_destroy(prog.get());
}

TEST_F(ConstraintRow, CoefficientMarkersNameTheirColumn) {
    // [eq]x compiles to a column marker followed by the coefficient's value,
    // which must not count as a constant.
    ExprProgram prog{};
    prog.nnum = 2;
    prog.num[0] = 0.75;
    prog.num[1] = 2;
    const int16_t code[] = {EXOP_NUM_LITERAL, 1, EXOP_COEF_MARK, 1, EXOP_NUM_LITERAL, 0, EXOP_MUL,
                            EXOP_COEF_MARK, 2, EXOP_NUM_LITERAL, 0, EXOP_SUB};
    std::copy(std::begin(code), std::end(code), prog.code);
    prog.last_code = static_cast<int>(std::size(code)) - 1;
    std::vector<double> row(4, 0.0);
    ASSERT_EQ(expr_to_constraint(row.data(), &prog, est, false), 0);
    EXPECT_EQ(row, (std::vector<double>{0, 2, -1, 0}));
    prog.code[3] = 7;  // a column past the results
    EXPECT_EQ(expr_to_constraint(row.data(), &prog, est, false), 111);
    EXPECT_NE(out.text().find("regressor #8 not found"), std::string::npos) << out.text();
}

}  // namespace
