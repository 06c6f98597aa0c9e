#include "engine/expr/expr_block.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_families.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/math_kernels.h"
#include "engine/expr/opcodes.h"
#include "engine/expr/rng_functions.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/reference_paths.h"
#include "engine/system/settings.h"

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
// Below this version every missing value compares as "." (as in the
// per-observation evaluator).
constexpr int MISSING_KINDS_VERSION = 800;
// The most arguments a random draw takes.
constexpr int DRAW_ARGS_MAX = 8;

bool is_binary(int op) {
    switch (op) {
    case EXOP_OR: case EXOP_AND: case EXOP_EQ: case EXOP_NE: case EXOP_GE: case EXOP_LE:
    case EXOP_LT: case EXOP_GT: case EXOP_ADD: case EXOP_SUB: case EXOP_MUL: case EXOP_DIV:
        return true;
    default:
        return false;
    }
}

bool is_unary(int op) {
    switch (op) {
    case EXOP_NOT: case EXOP_NEG: case EXOP_FN_abs: case EXOP_FN_int: case EXOP_FN_floor:
    case EXOP_FN_ceil: case EXOP_FN_float:
        return true;
    default:
        return false;
    }
}

// Translates prog into block steps; false when a word falls outside the
// block form or the stack would not end with exactly one value.
bool translate(const ExprProgram *prog, bool draws_allowed, ExprBlockProgram *out) {
    out->steps.clear();
    out->depth_max = 0;
    if (prog->result_type != EXPR_RESULT_NUMERIC || prog->has_matrix_ops || prog->run_failed)
        return false;
    const int last = prog->last_code;
    if (last < 0 || last >= EXPR_CODE_MAX) return false;
    const DsaStore *s = dsa_current;
    int depth = 0, draws = 0;
    for (int p = 0; p <= last; ++p) {
        const int w = prog->code[p];
        if (expr_word_skipped(w)) continue;
        // A word some family handles runs there in the evaluator too.
        if (expr_family_of(w)) return false;
        ExprBlockStep st{static_cast<int16_t>(w), 0, 0, 0.0};
        int pops = 0, pushes = 1;
        if (w == EXOP_NUM_LITERAL || w == EXOP_NUMVAR) {
            if (p + 1 > last) return false;
            const int operand = prog->code[++p];
            if (w == EXOP_NUM_LITERAL) {
                if (operand < 0 || operand >= prog->nnum || operand >= EXPR_NUM_LITERALS)
                    return false;
                st.value = prog->num[operand];
            } else {
                if (!s || operand < 1 || static_cast<uint32_t>(operand) > s->K ||
                    !vartype_is_numeric(s->typ[operand - 1]))
                    return false;
                st.var = operand;
            }
        } else if (w == EXOP_OBS_N || w == EXOP_OBS_COUNT) {
        } else if (is_binary(w)) {
            pops = 2;
        } else if (is_unary(w)) {
            pops = 1;
        } else if (int k = rng_expr_arity(w); k >= 0) {
            if (!draws_allowed || ++draws > 1 || k > DRAW_ARGS_MAX) return false;
            st.arity = static_cast<int16_t>(k);
            pops = k;
        } else {
            return false;
        }
        if (depth < pops) return false;
        depth += pushes - pops;
        if (depth > EXPR_EVAL_NUM_STACK) return false;
        if (depth > out->depth_max) out->depth_max = depth;
        out->steps.push_back(st);
    }
    return depth == 1;
}

// Numeric cells of variable v at the observations obs[0..n-1] (increasing).
// Consecutive observations of a double variable are read segment by segment.
void load(const DsaStore *s, int v, const int *obs, int n, double *out) {
    const StorageType t = s->typ[v - 1];
    if (t != ST_DOUBLE) {
        for (int k = 0; k < n; ++k) out[k] = dsa_get_num(s, v, obs[k]);
        return;
    }
    if (obs[n - 1] - obs[0] != n - 1) {
        for (int k = 0; k < n; ++k) std::memcpy(&out[k], dsa_cell_ptr(s, v, obs[k]), sizeof(double));
        return;
    }
    const size_t width = s->width;
    const int last = obs[n - 1];
    for (int i = obs[0], k = 0; i <= last;) {
        const int run = dsa_row_run(s, i, last);
        const unsigned char *p = dsa_cell_ptr(s, v, i);
        for (int m = 0; m < run; ++m, ++k, p += width) std::memcpy(&out[k], p, sizeof(double));
        i += run;
    }
}

inline double cmp_operand(double x, bool old_rules) {
    if (!std::isfinite(x)) return kDot;
    if (old_rules && x >= kDot) return kDot;
    return x;
}

template <class Op>
void binary(double *a, const double *b, int n, Op op) {
    for (int k = 0; k < n; ++k) a[k] = op(a[k], b[k]);
}

template <class Op>
void compare(double *a, const double *b, int n, Op op) {
    const bool old_rules = version_in_force < MISSING_KINDS_VERSION;
    for (int k = 0; k < n; ++k)
        a[k] = op(cmp_operand(a[k], old_rules), cmp_operand(b[k], old_rules)) ? 1 : 0;
}

inline bool either_missing(double a, double b) {
    return num_is_missing_or_nan(a) || num_is_missing_or_nan(b);
}

// Calls apply(f) with the function of arithmetic op (+ - * /); false for
// any other op.
template <class Apply>
bool arith(int op, Apply apply) {
    switch (op) {
    case EXOP_ADD: apply([](double x, double y) { return either_missing(x, y) ? kDot : x + y; }); return true;
    case EXOP_SUB: apply([](double x, double y) { return either_missing(x, y) ? kDot : x - y; }); return true;
    case EXOP_MUL: apply([](double x, double y) { return either_missing(x, y) ? kDot : x * y; }); return true;
    case EXOP_DIV:
        apply([](double x, double y) { return either_missing(x, y) || y == 0 ? kDot : x / y; });
        return true;
    default: return false;
    }
}

}  // namespace

bool ExprBlockRunner::prepare(ParseRecord *rec, ExprProgram *prog) {
    if (reference_paths_on() || !prog || !dsa_current) return false;
    rec_ = rec;
    prog_ = prog;
    cond_ = rec && rec->has_if && rec->ifpgm && rec->ifpgm->last_code >= 0 ? rec->ifpgm : nullptr;
    if (!translate(prog, true, &main_)) return false;
    if (cond_ && !translate(cond_, false, &if_)) return false;
    const int depth = std::max(main_.depth_max, cond_ ? if_.depth_max : 0);
    stack_.assign(static_cast<size_t>(depth) * EXPR_BLOCK_OBS, 0.0);
    return true;
}

void ExprBlockRunner::run(int first, int n) {
    for (int k = 0; k < n; ++k) obs_[k] = first + k;
    if (!cond_) {
        std::memset(pass_, 1, static_cast<size_t>(n));
        eval(main_, prog_, obs_, n, value_);
        return;
    }
    eval(if_, cond_, obs_, n, cond_value_);
    // The observations that pass, packed in order: only they are evaluated
    // (and draw), as the per-observation loop would. The packing has no
    // branches: a condition on random data would mispredict half the time.
    int packed[EXPR_BLOCK_OBS];
    int m = 0;
    for (int k = 0; k < n; ++k) {
        // Anything but 0 passes, missing values included.
        pass_[k] = cond_value_[k] != 0;
        packed[m] = obs_[k];
        m += pass_[k];
    }
    if (m == 0) return;
    double vals[EXPR_BLOCK_OBS + 1];
    eval(main_, prog_, packed, m, vals);
    vals[m] = 0;
    for (int k = 0, j = 0; k < n; ++k) {
        value_[k] = vals[j];
        j += pass_[k];
    }
}

void ExprBlockRunner::eval(const ExprBlockProgram &bp, ExprProgram *prog, const int *obs, int n,
                           double *out) {
    expr_set_run_ranges(rec_, prog);
    // The per-observation runs clear the flag before each run; none of the
    // steps here sets it.
    fpe_flag = 0;
    const DsaStore *s = dsa_current;
    double *base = stack_.data();
    int depth = 0;
    const ExprBlockStep *steps = bp.steps.data();
    const size_t nsteps = bp.steps.size();
    for (size_t p = 0; p < nsteps; ++p) {
        const ExprBlockStep &st = steps[p];
        // The next free slot, and the two entries below it (binary operands
        // a and b; b also the unary one). translate() checked the depths.
        double *top = base + static_cast<size_t>(depth) * EXPR_BLOCK_OBS;
        double *b = depth >= 1 ? top - EXPR_BLOCK_OBS : top;
        double *a = depth >= 2 ? b - EXPR_BLOCK_OBS : b;
        switch (st.op) {
        case EXOP_NUM_LITERAL: {
            // A literal operand of + - * / is used as it is instead of a
            // block of copies: the right one of the entry below, or the
            // left one of the variable that follows.
            const double c = st.value;
            if (depth >= 1 && p + 1 < nsteps &&
                arith(steps[p + 1].op, [&](auto f) { for (int k = 0; k < n; ++k) b[k] = f(b[k], c); })) {
                ++p;
                break;
            }
            if (p + 2 < nsteps && steps[p + 1].op == EXOP_NUMVAR) {
                const int v = steps[p + 1].var;
                if (arith(steps[p + 2].op, [&](auto f) {
                        load(s, v, obs, n, top);
                        for (int k = 0; k < n; ++k) top[k] = f(c, top[k]);
                    })) {
                    p += 2;
                    ++depth;
                    break;
                }
            }
            for (int k = 0; k < n; ++k) top[k] = c;
            ++depth;
            break;
        }
        case EXOP_NUMVAR:
            load(s, st.var, obs, n, top);
            ++depth;
            break;
        case EXOP_OBS_N:
            for (int k = 0; k < n; ++k)
                top[k] = static_cast<double>(obs[k]) - prog->group_first + 1;
            ++depth;
            break;
        case EXOP_OBS_COUNT: {
            const double count = static_cast<double>(prog->group_last) - prog->group_first + 1;
            for (int k = 0; k < n; ++k) top[k] = count;
            ++depth;
            break;
        }
        case EXOP_ADD: case EXOP_SUB: case EXOP_MUL: case EXOP_DIV:
            arith(st.op, [&](auto f) { binary(a, b, n, f); });
            --depth;
            break;
        case EXOP_EQ: compare(a, b, n, [](double x, double y) { return x == y; }); --depth; break;
        case EXOP_NE: compare(a, b, n, [](double x, double y) { return x != y; }); --depth; break;
        case EXOP_GE: compare(a, b, n, [](double x, double y) { return x >= y; }); --depth; break;
        case EXOP_LE: compare(a, b, n, [](double x, double y) { return x <= y; }); --depth; break;
        case EXOP_LT: compare(a, b, n, [](double x, double y) { return x < y; }); --depth; break;
        case EXOP_GT: compare(a, b, n, [](double x, double y) { return x > y; }); --depth; break;
        case EXOP_OR:
            binary(a, b, n, [](double x, double y) { return (x != 0 || y != 0) ? 1.0 : 0.0; });
            --depth;
            break;
        case EXOP_AND:
            binary(a, b, n, [](double x, double y) { return (x != 0 && y != 0) ? 1.0 : 0.0; });
            --depth;
            break;
        case EXOP_NOT:
            for (int k = 0; k < n; ++k) b[k] = b[k] == 0 ? 1 : 0;
            break;
        case EXOP_NEG:
            for (int k = 0; k < n; ++k) b[k] = num_is_missing_or_nan(b[k]) ? kDot : -b[k];
            break;
        case EXOP_FN_abs: for (int k = 0; k < n; ++k) b[k] = expr_abs(b[k]); break;
        case EXOP_FN_int: for (int k = 0; k < n; ++k) b[k] = expr_int(b[k]); break;
        case EXOP_FN_floor: for (int k = 0; k < n; ++k) b[k] = expr_floor(b[k]); break;
        case EXOP_FN_ceil: for (int k = 0; k < n; ++k) b[k] = expr_ceil(b[k]); break;
        case EXOP_FN_float: for (int k = 0; k < n; ++k) b[k] = expr_float(b[k]); break;
        default: {
            // A random draw: arguments from the stack, the first on top.
            const int ar = st.arity;
            double *args_base = base + static_cast<size_t>(depth - ar) * EXPR_BLOCK_OBS;
            if (ar == 0 && rng_expr_fill(st.op, args_base, n)) {
                ++depth;
                break;
            }
            double args[DRAW_ARGS_MAX];
            for (int k = 0; k < n; ++k) {
                for (int i = 0; i < ar; ++i)
                    args[i] = args_base[static_cast<size_t>(ar - 1 - i) * EXPR_BLOCK_OBS + k];
                args_base[k] = rng_expr_value(st.op, args);
            }
            depth += 1 - ar;
            break;
        }
        }
    }
    // The numeric entries' clean-up: a non-finite result is ".".
    for (int k = 0; k < n; ++k) out[k] = std::isfinite(base[k]) ? base[k] : kDot;
}
