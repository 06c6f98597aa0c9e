// The distribution functions against reference values computed
// independently (fixtures/dist_refs.txt, made by make_dist_refs.py with
// mpmath at 30 digits). Each case runs through the evaluator, so the
// handler's argument order is checked with the kernel. Per function the
// largest relative error is reported and held to the function's tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/expr/function_tables.h"
#include "tests/unit/expr/eval_test_programs.h"
#include "tests/unit/expr/num_test_util.h"

using namespace numtest;

namespace {

// Functions outside the fixed-signature table: name and argument count.
struct SpecialForm {
    const char *name;
    int nargs;
    int op;
};
constexpr SpecialForm kForms[] = {
    {"weibull", 4, EXOP_WEIBULL_4},
    {"weibulltail", 4, EXOP_WEIBULLTAIL_4},
    {"weibullden", 4, EXOP_WEIBULLDEN_4},
    {"invweibull", 4, EXOP_INVWEIBULL_4},
    {"invweibulltail", 4, EXOP_INVWEIBULLTAIL_4},
    {"weibullph", 4, EXOP_WEIBULLPH_4},
    {"weibullphtail", 4, EXOP_WEIBULLPHTAIL_4},
    {"weibullphden", 4, EXOP_WEIBULLPHDEN_4},
    {"invweibullph", 4, EXOP_INVWEIBULLPH_4},
    {"invweibullphtail", 4, EXOP_INVWEIBULLPHTAIL_4},
    {"exponential", 2, EXOP_EXPONENTIAL},
    {"exponentialtail", 2, EXOP_EXPONENTIALTAIL},
    {"exponentialden", 2, EXOP_EXPONENTIALDEN},
    {"invexponential", 2, EXOP_INVEXPONENTIAL},
    {"invexponentialtail", 2, EXOP_INVEXPONENTIALTAIL},
    {"logistic", 3, EXOP_LOGISTIC_3},
    {"logistictail", 3, EXOP_LOGISTICTAIL_3},
    {"logisticden", 3, EXOP_LOGISTICDEN_3},
    {"invlogistic", 3, EXOP_INVLOGISTIC_3},
    {"invlogistictail", 3, EXOP_INVLOGISTICTAIL_3},
};

// Tolerances where the method cannot give 1e-13: densities and point
// probabilities formed from differences of ln Gamma at large arguments
// (whose absolute error grows with their size), differences of two tails,
// the derivatives in a, formed from the convergents' differences, and the
// noncentral densities, whose sums stop at a Poisson weight of 1 - 1e-10,
// and the long Poisson sums of the noncentral beta at large noncentrality.
const std::map<std::string, double> kTolerance = {
    {"E1overkBin", 1e-12},      {"E1overkHyp", 3e-12},  {"Fden", 1e-10},
    {"tden", 1e-10},            {"chi2den", 2e-9},      {"betaden", 2e-11},
    {"_ibeta_old", 2e-11},      {"gammaden", 5e-13},    {"gammap", 1e-12},
    {"gammaptail", 1e-12},      {"dgammapda", 5e-12},   {"dgammapdada", 1e-9},
    {"dgammapdadx", 5e-12},     {"dgammapdxdx", 5e-12}, {"hypergeometric", 2e-10},
    {"hypergeometricp", 2e-10}, {"poissonp", 3e-11},    {"_tribk", 5e-13},
    {"nbetaden", 2e-10},        {"nFden", 2e-10},       {"nibeta", 1e-12},
};
constexpr double kDefaultTolerance = 1e-13;

int opcode_of(const std::string &name, int nargs) {
    for (const SpecialForm &f : kForms)
        if (name == f.name && nargs == f.nargs) return f.op;
    const ExprFuncSpec *row = expr_func_find(name.c_str());
    return row && row->nargs == nargs ? row->code : 0;
}

std::string fixture_path() {
    if (const char *dir = std::getenv("KELVO_SOURCE_DIR"))
        return std::string(dir) + "/tests/unit/expr/fixtures/dist_refs.txt";
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/fixtures/dist_refs.txt";
}

struct Case {
    std::string name;
    std::vector<double> args;
    double expect;
    double tol;  // 0: the function's own
    std::string line;
};

std::vector<Case> read_cases() {
    std::vector<Case> cases;
    std::ifstream in(fixture_path());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Case c;
        c.line = line;
        s >> c.name;
        std::string tok;
        while (s >> tok && tok != "=") c.args.push_back(std::strtod(tok.c_str(), nullptr));
        s >> tok;
        c.expect = tok == "." ? DOT : std::strtod(tok.c_str(), nullptr);
        c.tol = 0;
        if (s >> tok && tok == "~") s >> c.tol;
        cases.push_back(c);
    }
    return cases;
}

double run(int op, const std::vector<double> &args) {
    TestProgram t;
    for (size_t i = args.size(); i-- > 0;) t.num(args[i]);
    t.op(op).numeric();
    return t.value();
}

TEST(DistRefs, EveryFunctionMeetsItsTolerance) {
    const std::vector<Case> cases = read_cases();
    ASSERT_FALSE(cases.empty()) << "no reference table at " << fixture_path();
    std::map<std::string, double> worst;
    for (const Case &c : cases) {
        const int op = opcode_of(c.name, static_cast<int>(c.args.size()));
        ASSERT_NE(op, 0) << c.line;
        const double got = run(op, c.args);
        double err;
        if (MissingValue::is_missing(c.expect))
            err = got == DOT ? 0 : INFINITY;
        else if (MissingValue::is_missing(got))
            err = INFINITY;
        else if (c.expect == 0)
            err = std::fabs(got);
        else
            err = std::fabs(got - c.expect) / std::fabs(c.expect);
        const auto it = kTolerance.find(c.name);
        const double tol = c.tol > 0 ? c.tol : it == kTolerance.end() ? kDefaultTolerance : it->second;
        EXPECT_LE(err, tol) << c.line << "  got " << got;
        if (c.tol > 0) continue;  // approximations by design: kept out of the accuracy summary
        double &w = worst[c.name];
        w = std::max(w, err);
    }
    for (const auto &[name, err] : worst) std::printf("%-18s max relative error %.2e\n", name.c_str(), err);
}

}  // namespace
