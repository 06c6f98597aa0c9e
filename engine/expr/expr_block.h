// The block evaluator: runs a simple numeric program over a block of
// observations one opcode at a time, instead of the whole program once per
// observation.
//
// Programs made only of numeric literals, plain numeric variables, _n, _N,
// + - * /, the comparisons, & | !, unary minus, abs() int() floor() ceil()
// float() and at most one random draw (none in an if condition) qualify. The
// values are bit for bit those of expr_eval_double_fast: the same operations
// in the same order, the same missing-value rules, the same clean-up of
// non-finite results; draws are made only for observations that pass the if
// condition, in observation order. Anything else is refused at prepare time
// and the caller runs per observation.
//
// Needs: the evaluator (expr_eval.h) for ranges and skipped words, the math
// kernels, the random-number functions, the dataset store's cells.
#pragma once
#include <cstdint>
#include <vector>

struct ExprProgram;
struct ParseRecord;

// Observations per block: small enough that a block's operands stay in the
// first-level cache, large enough to pay for the dispatch once per block.
constexpr int EXPR_BLOCK_OBS = 256;

// One step of a block program.
struct ExprBlockStep {
    int16_t op;
    int16_t arity;   // random draws: arguments taken from the stack
    int32_t var;     // variables: 1-based number
    double value;    // literals
};

struct ExprBlockProgram {
    std::vector<ExprBlockStep> steps;
    int depth_max = 0;
};

class ExprBlockRunner {
public:
    // False when prog or rec's if condition falls outside the block form or
    // the reference paths are on; the caller then runs per observation.
    bool prepare(ParseRecord *rec, ExprProgram *prog);
    // Evaluates observations first..first+n-1 (n <= EXPR_BLOCK_OBS): the if
    // condition for all, the program for those that pass.
    void run(int first, int n);
    bool passes(int k) const { return pass_[k] != 0; }
    // The program's value for observation first + k; only when it passes.
    double value(int k) const { return value_[k]; }

private:
    ParseRecord *rec_ = nullptr;
    ExprProgram *prog_ = nullptr;
    ExprProgram *cond_ = nullptr;
    ExprBlockProgram main_, if_;
    std::vector<double> stack_;
    uint8_t pass_[EXPR_BLOCK_OBS];
    double value_[EXPR_BLOCK_OBS];
    double cond_value_[EXPR_BLOCK_OBS];
    int obs_[EXPR_BLOCK_OBS];

    void eval(const ExprBlockProgram &bp, ExprProgram *prog, const int *obs, int n, double *out);
};
