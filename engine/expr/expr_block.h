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
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/interp/break_poll.h"
#include "engine/syntax/parse_record.h"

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

// Runs blocks over rec's range and calls fn(k, i, cell) for every
// observation i (k its place in the block) with the cell of variable v,
// walking the rows segment by segment; Break is polled on *poll once a
// block, counting its observations as a loop over them would.
template <class Fn>
void expr_blocks_each_cell(ParseRecord *rec, ExprBlockRunner &blocks, DsaStore *s, int v, int *poll, Fn fn) {
    // The cells are written through byte pointers, which may alias the
    // store: the stride is read once.
    const size_t stride = s->width;
    // Stepping by the block's own size ends at in_last + 1, which an int
    // holds whatever in_last is.
    for (int i0 = rec->in_first, n = 0; i0 <= rec->in_last; i0 += n) {
        n = std::min(EXPR_BLOCK_OBS, rec->in_last - i0 + 1);
        blocks.run(i0, n);
        *poll += n - 1;
        break_poll(poll);
        for (int k = 0; k < n;) {
            const int run = dsa_row_run(s, i0 + k, i0 + n - 1);
            unsigned char *cell = dsa_cell_ptr(s, v, i0 + k);
            for (const int end = k + run; k < end; ++k, cell += stride) fn(k, i0 + k, cell);
        }
    }
}
