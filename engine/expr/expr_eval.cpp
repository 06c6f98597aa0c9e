#include "engine/expr/expr_eval.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/data/strl.h"
#include "engine/expr/expr_compile.h"
#include "engine/expr/expr_families.h"
#include "engine/expr/expr_frame.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/math_kernels.h"
#include "engine/expr/num_comb.h"
#include "engine/expr/num_convert.h"
#include "engine/expr/num_gamma.h"
#include "engine/expr/num_normal.h"
#include "engine/expr/opcodes.h"
#include "engine/expr/rng_functions.h"
#include "engine/expr/str_value.h"
#include "engine/interp/by_prefix.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/reference_paths.h"
#include "engine/system/settings.h"

int expr_memerror_counter = 0;
int expr_failed_opcode = 0;

namespace {

// The failed call's name, resolved when the run fails: the program's text
// may be gone by the time the command reports. A loop that fails at every
// observation resolves it once.
constexpr int FAILED_NAME_SIZE = 64;
char failed_name[FAILED_NAME_SIZE];
const ExprProgram *failed_prog = nullptr;
const char *failed_text = nullptr;
int failed_op_seen = -1;

void note_failed_call(const ExprProgram *prog, int op) {
    expr_failed_opcode = op;
    if (prog == failed_prog && op == failed_op_seen && prog->text_begin == failed_text) return;
    failed_prog = prog;
    failed_op_seen = op;
    failed_text = prog->text_begin;
    const char *name = expr_function_name_of(op, prog->text_begin, prog->text_end);
    std::snprintf(failed_name, sizeof failed_name, "%s", name ? name : "");
}

}  // namespace

namespace {

constexpr double kDot = MissingValue::DOUBLE_DOT;
constexpr int kMemErrorEvery = 5;

// Missing for the operators: at or above "." or not a number.

// Comparison operands: non-finite values become "."; before version 8 every
// missing value compares as ".".
double cmp_operand(double x) {
    if (!std::isfinite(x)) return kDot;
    if (version_in_force < 800 && x >= kDot) return kDot;
    return x;
}

double arith(int op, double a, double b) {
    if (num_is_missing_or_nan(a) || num_is_missing_or_nan(b)) return kDot;
    switch (op) {
    case EXOP_ADD: return a + b;
    case EXOP_SUB: return a - b;
    case EXOP_MUL: return a * b;
    case EXOP_DIV: return b == 0 ? kDot : a / b;
    default: return safe_pow(a, b);
    }
}

double compare(int op, double a, double b) {
    a = cmp_operand(a);
    b = cmp_operand(b);
    bool r = false;
    switch (op) {
    case EXOP_EQ: r = a == b; break;
    case EXOP_NE: r = a != b; break;
    case EXOP_GE: r = a >= b; break;
    case EXOP_LE: r = a <= b; break;
    case EXOP_LT: r = a < b; break;
    default: r = a > b; break;
    }
    return r ? 1 : 0;
}

// Kernels of the shared one-argument handler (opcodes 54 to 71), which has
// already turned a missing argument into "."; false: no kernel here.
bool one_arg_kernel(int op, double x, double *r) {
    switch (op) {
    case EXOP_NEG: *r = -x; return true;
    case EXOP_FN_ln: *r = safe_ln(x); return true;
    case EXOP_FN_exp: *r = safe_exp(x); return true;
    case EXOP_FN_sqrt: *r = safe_sqrt(x); return true;
    case EXOP_FN_atan: *r = safe_atan(x); return true;
    case EXOP_FN_sin: *r = safe_sin(x); return true;
    case EXOP_FN_cos: *r = safe_cos(x); return true;
    case EXOP_FN_sign: *r = expr_sign(x); return true;
    case EXOP_FN_log10: *r = expr_log10(x); return true;
    case EXOP_FN_tan: *r = safe_tan(x); return true;
    case EXOP_FN_asin: *r = safe_asin(x); return true;
    case EXOP_FN_acos: *r = safe_acos(x); return true;
    case EXOP_NORMALDEN_1: *r = normal_density(x); return true;
    case EXOP_FN_normal: *r = normal_cdf(x); return true;
    case EXOP_FN_invnormal: *r = inv_normal_cdf(x); return true;
    case EXOP_FN_lngamma: *r = num_lngamma(x); return true;
    case EXOP_FN_digamma: *r = num_digamma(x); return true;
    case EXOP_FN_trigamma: *r = num_trigamma(x); return true;
    default: return false;
    }
}

// Functions of one argument whose kernels test for missing themselves.
double (*unary_kernel(int op))(double) {
    switch (op) {
    case EXOP_FN_abs: return expr_abs;
    case EXOP_FN_int: return expr_int;
    case EXOP_FN_floor: return expr_floor;
    case EXOP_FN_ceil: return expr_ceil;
    case EXOP_FN_float: return expr_float;
    case EXOP_FN_lnfactorial: return expr_lnfactorial;
    case EXOP_FN_logit: return safe_logit;
    case EXOP_FN_invlogit: return safe_invlogit;
    case EXOP_FN_cloglog: return safe_cloglog;
    case EXOP_FN_invcloglog: return safe_invcloglog;
    case EXOP_FN_tanh: return safe_tanh;
    case EXOP_FN_atanh: return safe_atanh;
    case EXOP_FN_sinh: return safe_sinh;
    case EXOP_FN_asinh: return safe_asinh;
    case EXOP_FN_cosh: return safe_cosh;
    case EXOP_FN_acosh: return safe_acosh;
    case EXOP_FN_lnnormal: return normal_log_cdf;
    case EXOP_LNNORMALDEN_1: return normal_log_density;
    default: return nullptr;
    }
}

// Observation i of the data range, or 0 when none: a subscript that is
// missing, not a number or outside the group gives no observation.
int subscript_obs(const ExprProgram *prog, double s) {
    if (!(s >= -2147483647.0 && s <= 2147483620.0)) return 0;
    int64_t i = static_cast<int64_t>(prog->group_first) + static_cast<int64_t>(std::trunc(s)) - 1;
    if (i < prog->group_first || i > prog->group_last) return 0;
    return static_cast<int>(i);
}

// The store is read only inside the data: a variable number or an
// observation outside it gives missing rather than a read past the store.
bool cell_in_data(int v, int i) {
    const DsaStore *s = dsa_current;
    return s && v >= 1 && static_cast<uint32_t>(v) <= s->K && i >= 1 && i <= cur_N;
}

double read_num(int v, int i) {
    if (!cell_in_data(v, i)) return kDot;
    return dsa_get_num(dsa_current, v, i);
}

// A string cell as a new value; "" outside the data and for numeric
// variables. NULL when memory is short.
StrValue *read_str(int v, int i) {
    if (!cell_in_data(v, i)) return strtemp_empty();
    StorageType t = dsa_current->typ[v - 1];
    if (vartype_is_strl(t)) {
        Dsablob *ref = nullptr;
        GSO *g = nullptr;
        dsa_get_strl_gso(&ref, &g, dsa_current, v, i);
        if (!g || gso_is_code(g)) return strtemp_empty();
        return strval_clone(reinterpret_cast<StrValue *>(g));
    }
    StrValue *r = strtemp_empty();
    if (!r || !vartype_is_str(t)) return r;
    char *text = reinterpret_cast<char *>(r) + 1;
    dsa_get_str_n(dsa_current, v, i, text, STRVAL_SHORT_MAX);
    return r;
}

// A literal: short-form literals are copied, object literals are pushed as
// the program's own (pinned) object, which strtemp_free leaves alone.
StrValue *literal_str(const ExprProgram *prog, int k) {
    if (k < 0 || k >= prog->nstr || k >= EXPR_STR_LITERALS || !prog->str[k])
        return strtemp_empty();
    StrValue *lit = prog->str[k];
    return strval_is_short(lit) ? strval_clone(lit) : lit;
}

// Values of the by program call; 1 (and _by() 0) outside one.
double by_value(int op) {
    switch (op) {
    case EXOP_FN__by: return by_fn_by();
    case EXOP_FN__bylastcall: return by_fn_bylastcall();
    case EXOP_FN__byindex: return by_fn_byindex();
    case EXOP_FN__byn1: return by_fn_byn(true);
    default: return by_fn_byn(false);
    }
}

// normalden(x, s) and lnnormalden(x, s): before version 13 the density is
// taken at x itself, later at x/s; both are divided by s.
double normalden_2(bool log_form, double x, double s) {
    if (num_is_missing_or_nan(x) || num_is_missing_or_nan(s) || s <= 0) return kDot;
    double z = version_in_force >= 1300 ? x / s : x;
    if (!log_form) {
        double v = normal_density(z) / s;
        return num_is_missing_or_nan(v) ? kDot : v;
    }
    double v = normal_log_density(z) - safe_ln(s);
    return num_is_missing_or_nan(v) ? kDot : v;
}

// Functions of two or three numeric arguments run by one kernel call.
int fixed_args_count(int op) {
    switch (op) {
    case EXOP_NORMALDEN_2: case EXOP_LNNORMALDEN_2: case EXOP_FN_comb: return 2;
    case EXOP_NORMALDEN_3: case EXOP_LNNORMALDEN_3: case EXOP_FN__Eabsk: return 3;
    default: return 0;
    }
}

// a[0] is the first argument as written.
void fixed_args_kernel(int op, const double *a, double *r) {
    switch (op) {
    case EXOP_NORMALDEN_2: *r = normalden_2(false, a[0], a[1]); break;
    case EXOP_LNNORMALDEN_2: *r = normalden_2(true, a[0], a[1]); break;
    case EXOP_FN_comb: *r = binomial_coef(a[0], a[1]); break;
    case EXOP_NORMALDEN_3: *r = normal_density_ms(a[0], a[1], a[2]); break;
    case EXOP_LNNORMALDEN_3: *r = normal_log_density_ms(a[0], a[1], a[2]); break;
    default: *r = normal_abs_moment(a[0], a[1], a[2]); break;
    }
}

bool str_compare_op(ExprFrame &f, int op) {
    if (!f.need_str(2)) return false;
    StrValue *b = f.pop_str();
    StrValue *a = f.pop_str();
    int c = strval_compare(a, b);
    strtemp_free(a);
    strtemp_free(b);
    bool r = false;
    switch (op) {
    case EXOP_STR_EQ: r = c == 0; break;
    case EXOP_STR_NE: r = c != 0; break;
    case EXOP_STR_LT: r = c < 0; break;
    case EXOP_STR_GT: r = c > 0; break;
    case EXOP_STR_LE: r = c <= 0; break;
    default: r = c >= 0; break;
    }
    return f.push(r ? 1 : 0);
}

bool concat_op(ExprFrame &f) {
    if (!f.need_str(2)) return false;
    StrValue *b = f.pop_str();
    StrValue *a = f.pop_str();
    StrValue *r = strval_concat(a, b);
    if (r != a) strtemp_free(a);
    if (r != b) strtemp_free(b);
    return f.push_str(r);
}

bool repeat_op(ExprFrame &f) {
    if (!f.need_str(1) || !f.need(1)) return false;
    StrValue *s = f.pop_str();
    double n = f.num[--f.nn];
    StrValue *r = strval_repeat(s, n);
    strtemp_free(s);
    return f.push_str(r);
}

// A counted argument list: the count from the operand word (min..max),
// the arguments copied first to last into args, the stack left with one
// place for the result.
bool counted_args(ExprFrame &f, int &p, int min, int max, double *args, int *n) {
    int w = 0;
    if (!f.operand(p, &w)) return false;
    if (w < min || w > max || w > EXPR_EVAL_NUM_STACK || !f.need(w)) return f.fail(ExprStatus::bad_code);
    for (int i = 0; i < w; ++i) args[i] = f.num[f.nn - 1 - i];
    f.nn -= w - 1;
    *n = w;
    return true;
}

// A variable read through a time-series operator; a prefix that does not
// parse leaves the operator as the parser left it, silently.
double tsvar_value(const ExprProgram *prog, int lit, int var, int obs) {
    TsOp op{};
    char prefix[EXPR_STRING_BUF];
    prefix[0] = 0;
    if (lit >= 0 && lit < prog->nstr && lit < EXPR_STR_LITERALS)
        strval_to_cbuf(prefix, prog->str[lit], sizeof prefix);
    uint8_t saved = internal_op;
    internal_op = 1;
    tsop_parse(&op, prefix);
    internal_op = saved;
    if (!cell_in_data(var, obs)) return kDot;
    return tsop_value(&op, var, obs);
}

// replay(): 1 unless the command's arguments hold something before a comma.
double replay_value() {
    const char *args = macro_value("_0");
    if (!args) return 1;
    while (*args == ' ') ++args;
    return *args == 0 || *args == ',' ? 1 : 0;
}

// Runs the handler of op at position p; p ends on the last word it used.
void step(ExprFrame &f, int op, int &p) {
    ExprProgram *prog = f.prog;
    int w = 0;
    switch (op) {
    case EXOP_OR:
    case EXOP_AND:
        if (f.need(2)) {
            double b = f.num[--f.nn];
            double &a = f.top();
            a = op == EXOP_OR ? (a != 0 || b != 0) : (a != 0 && b != 0);
        }
        return;
    case EXOP_EQ: case EXOP_NE: case EXOP_GE: case EXOP_LE: case EXOP_LT: case EXOP_GT:
        if (f.need(2)) {
            double b = f.num[--f.nn];
            f.top() = compare(op, f.top(), b);
        }
        return;
    case EXOP_ADD: case EXOP_SUB: case EXOP_MUL: case EXOP_POW: case EXOP_DIV:
        if (f.need(2)) {
            double b = f.num[--f.nn];
            f.top() = arith(op, f.top(), b);
        }
        return;
    case EXOP_NOT:
        if (f.need(1)) f.top() = f.top() == 0 ? 1 : 0;
        return;
    case EXOP_UNIFORM_OLD:
        f.push(lcg_uniform());
        return;
    case EXOP_NUM_LITERAL:
        if (f.operand(p, &w)) {
            if (w < 0 || w >= prog->nnum || w >= EXPR_NUM_LITERALS)
                f.fail(ExprStatus::bad_code);
            else
                f.push(prog->num[w]);
        }
        return;
    case EXOP_STR_LITERAL:
        if (f.operand(p, &w)) f.push_str(literal_str(prog, w));
        return;
    case EXOP_SUM:
        if (f.operand(p, &w) && f.need(1)) {
            if (w < 1 || w > EXPR_SUMS) {
                f.fail(ExprStatus::bad_code);
                return;
            }
            double x = f.top();
            if (num_is_missing_or_nan(x)) x = 0;
            x += prog->sums[w - 1];
            prog->sums[w - 1] = x;
            f.top() = x;
        }
        return;
    case EXOP_NUMVAR:
        if (f.operand(p, &w)) f.push(read_num(w, f.obs));
        return;
    case EXOP_NUMVAR_AT:
        if (f.operand(p, &w) && f.need(1)) {
            int i = subscript_obs(prog, f.top());
            f.top() = i ? read_num(w, i) : kDot;
        }
        return;
    case EXOP_STRVAR:
        if (f.operand(p, &w)) f.push_str(read_str(w, f.obs));
        return;
    case EXOP_STRVAR_AT:
        if (f.operand(p, &w) && f.need(1)) {
            int i = subscript_obs(prog, f.num[--f.nn]);
            f.push_str(i ? read_str(w, i) : strtemp_empty());
        }
        return;
    case EXOP_OBS_N:
        f.push(static_cast<double>(f.obs) - prog->group_first + 1);
        return;
    case EXOP_OBS_COUNT:
        f.push(static_cast<double>(prog->group_last) - prog->group_first + 1);
        return;
    case EXOP_CONS:
        f.push(1);
        return;
    case EXOP_RC:
        // last_rc is 0 while the reading command runs; capture keeps the code.
        f.push(rc_captured);
        return;
    case EXOP_COEF_MARK:
        f.operand(p, &w);
        return;
    case EXOP_FN__result:
        // A missing argument passes through.
        if (f.need(1) && !num_is_missing_or_nan(f.top())) {
            const double i = std::trunc(f.top());
            f.top() = i >= 0 && i < LEGACY_RESULT_SLOTS ? legacy_result_slots[static_cast<int>(i)] : kDot;
        }
        return;
    case EXOP_FN_dofd:
        if (f.need(1) && num_is_missing_or_nan(f.top())) f.top() = kDot;
        return;
    case EXOP_FN__by: case EXOP_FN__bylastcall: case EXOP_FN__byindex:
    case EXOP_FN__byn1: case EXOP_FN__byn2:
        f.push(by_value(op));
        return;
    case EXOP_MISSING_BEGIN:
        f.missing_flag = 1;
        return;
    case EXOP_MISSING_NUM:
        if (f.need(1)) {
            if (num_is_missing_or_nan(f.num[--f.nn])) f.missing_flag = 0;
        }
        return;
    case EXOP_MISSING_STR:
        if (f.need_str(1)) {
            StrValue *s = f.pop_str();
            if (strval_len(s) == 0) f.missing_flag = 0;
            strtemp_free(s);
        }
        return;
    case EXOP_MISSING_END:
        f.push(f.missing_flag == 1 ? 0 : 1);
        return;
    case EXOP_FN_invokememoryerror:
        if (++expr_memerror_counter >= kMemErrorEvery) {
            expr_memerror_counter = 0;
            f.fail(ExprStatus::no_memory);
            return;
        }
        f.push(expr_memerror_counter);
        return;
    case EXOP_STR_CONCAT:
        concat_op(f);
        return;
    case EXOP_STR_REPEAT:
        repeat_op(f);
        return;
    case EXOP_STR_EQ: case EXOP_STR_GE: case EXOP_STR_LE: case EXOP_STR_LT:
    case EXOP_STR_GT: case EXOP_STR_NE:
        str_compare_op(f, op);
        return;
    case EXOP_FN_mod:
        if (f.need(2)) {
            double x = f.num[--f.nn];
            f.top() = expr_mod(x, f.top());
        }
        return;
    case EXOP_FN_atan2:
        if (f.need(2)) {
            double y = f.num[--f.nn];
            f.top() = safe_atan2(y, f.top());
        }
        return;
    case EXOP_FN_autocode:
        if (f.need(4)) {
            double *a = &f.num[f.nn - 4];  // x1, x0, n, x from the bottom
            a[0] = expr_autocode(a[3], a[2], a[1], a[0]);
            f.nn -= 3;
        }
        return;
    case EXOP_MAX:
    case EXOP_MIN:
        if (f.operand(p, &w)) {
            if (w < 1 || !f.need(w)) {
                f.fail(ExprStatus::bad_code);
                return;
            }
            double args[EXPR_EVAL_NUM_STACK];
            for (int i = 0; i < w; ++i) args[i] = f.num[f.nn - 1 - i];
            f.nn -= w - 1;
            f.top() = expr_maxmin(args, w, op == EXOP_MAX);
        }
        return;
    case EXOP_COND_NUM:
    case EXOP_RECODE:
    case EXOP_IRECODE:
    case EXOP_INLIST_NUM: {
        double args[EXPR_EVAL_NUM_STACK];
        int n = 0;
        int min = op == EXOP_COND_NUM ? 3 : (op == EXOP_RECODE ? 3 : 2);
        int max = op == EXOP_COND_NUM ? 4 : EXPR_EVAL_NUM_STACK;
        if (!counted_args(f, p, min, max, args, &n)) return;
        f.top() = op == EXOP_COND_NUM  ? expr_cond(args, n)
                  : op == EXOP_RECODE  ? expr_recode(args, n)
                  : op == EXOP_IRECODE ? expr_irecode(args, n)
                                       : expr_inlist(args, n);
        return;
    }
    case EXOP_COND_STR:
        // The kept string moves to the deepest operand's slot; x is popped.
        if (f.operand(p, &w)) {
            int ns = w - 1;
            if ((w != 3 && w != 4) || !f.need(1) || !f.need_str(ns)) {
                f.fail(ExprStatus::bad_code);
                return;
            }
            double x = f.num[--f.nn];
            int keep = x == 0 ? 1 : (w == 4 && num_is_missing_or_nan(x) ? 2 : 0);  // a, b, c
            StrValue *kept = f.str[f.ns - 1 - keep];
            for (int i = 0; i < ns; ++i)
                if (i != keep) strtemp_free(f.str[f.ns - 1 - i]);
            f.ns -= ns;
            f.str[f.ns++] = kept;
        }
        return;
    case EXOP_INRANGE_NUM:
    case EXOP_FN_clip:
        if (f.need(3)) {
            double z = f.num[f.nn - 1], a = f.num[f.nn - 2], b = f.num[f.nn - 3];
            f.nn -= 2;
            f.top() = op == EXOP_INRANGE_NUM ? expr_inrange(z, a, b) : expr_clip(z, a, b);
        }
        return;
    case EXOP_FN_chop:
    case EXOP_FN_reldif:
        if (f.need(2)) {
            double x = f.num[--f.nn];
            f.top() = op == EXOP_FN_chop ? expr_chop(x, f.top()) : expr_reldif_versioned(x, f.top());
        }
        return;
    case EXOP_FN_replay:
        f.push(replay_value());
        return;
    case EXOP_TSVAR: {
        int lit = 0;
        if (f.operand(p, &lit) && f.operand(p, &w)) f.push(tsvar_value(prog, lit, w, f.obs));
        return;
    }
    case EXOP_ROUND:
        if (f.operand(p, &w)) {
            if ((w != 1 && w != 2) || !f.need(w)) {
                f.fail(ExprStatus::bad_code);
                return;
            }
            if (w == 1) {
                f.top() = expr_round(f.top(), 1);
            } else {
                double x = f.num[--f.nn];
                f.top() = expr_round(x, f.top());
            }
        }
        return;
    case EXOP_FN_group:
        if (f.need(1)) f.top() = group_value(f.top(), f.obs, prog->run_first, prog->run_last);
        return;
    default:
        break;
    }
    if (const ExprFamily *fam = expr_family_of(op)) {
        fam->step(f, op, p);
        return;
    }
    if (int k = fixed_args_count(op)) {
        if (!f.need(k)) return;
        double a[3];
        for (int i = 0; i < k; ++i) a[i] = f.num[f.nn - 1 - i];
        f.nn -= k - 1;
        fixed_args_kernel(op, a, &f.top());
        return;
    }
    if (int k = rng_expr_arity(op); k >= 0) {
        // Random numbers: k arguments, the first on top.
        double args[8];
        if (k > 8 || !f.need(k)) {
            f.fail(ExprStatus::bad_code);
            return;
        }
        for (int i = 0; i < k; ++i) args[i] = f.num[f.nn - 1 - i];
        f.nn -= k;
        f.push(rng_expr_value(op, args));
        return;
    }
    if (op >= EXOP_NEG && op <= EXOP_FN_trigamma) {
        if (!f.need(1)) return;
        double x = f.top();
        if (num_is_missing_or_nan(x)) {
            f.top() = kDot;
            return;
        }
        double r = 0;
        if (!one_arg_kernel(op, x, &r)) {
            f.fail(ExprStatus::bad_code);
            return;
        }
        f.top() = r;
        return;
    }
    if (auto k = unary_kernel(op)) {
        if (f.need(1)) f.top() = k(f.top());
        return;
    }
    f.fail(ExprStatus::bad_code);
}

// Words that only the compiler's matrix machinery gives meaning to.
bool stepped_over(int w) {
    return w < EXPR_OPCODE_FIRST || w > EXPR_OPCODE_LAST || w == 200 || w == 201 ||
           (w >= 273 && w <= 279) || (w >= 282 && w <= 291);
}

bool is_pinned(const StrValue *v) {
    const GSO *g = reinterpret_cast<const GSO *>(v);
    return v && reinterpret_cast<uintptr_t>(v) % 4 == 0 && (g->flags & GSO_PINNED) != 0;
}

void run_failure(ExprProgram *prog, double *num, StrValue **str) {
    if (num) *num = prog->is_if ? 0 : kDot;
    if (str) *str = strtemp_empty();
}

bool is_finite_value(double x) { return std::isfinite(x); }

void set_ranges(ExprProgram *prog, int32_t run_first, int32_t run_last) {
    prog->run_first = run_first;
    prog->run_last = run_last;
    prog->group_first = obs_range_first;
    prog->group_last = obs_range_last;
}

void numeric_ranges(ParseRecord *rec, ExprProgram *prog) {
    if (rec)
        set_ranges(prog, rec->in_first, rec->in_last);
    else
        set_ranges(prog, obs_range_first, obs_range_last);
}

// A numeric run with the entries' clean-up of the value.
int numeric_run(ParseRecord *rec, ExprProgram *prog, int obs, double *out) {
    numeric_ranges(rec, prog);
    fpe_flag = 0;
    int rc = expr_run(prog, obs, out, nullptr);
    if (rc != 0) return rc;
    if (fpe_flag || !is_finite_value(*out)) *out = kDot;
    return 0;
}

}  // namespace

int expr_run(ExprProgram *prog, int obs, double *num, StrValue **str) {
    if (obs == prog->run_first)
        for (int k = 0; k <= prog->last_sum && k < EXPR_SUMS; ++k) prog->sums[k] = 0;
    if (num) *num = kDot;
    if (str) *str = nullptr;
    int last = std::min(prog->last_code, EXPR_CODE_MAX - 1);
    if (last < 0) {
        // A valid expression never compiles to nothing: no value to give.
        run_failure(prog, num, str);
        note_failed_call(prog, 0);
        return EXPR_RC_BAD_CODE;
    }
    ExprFrame f;
    f.prog = prog;
    f.obs = obs;
    int failed_op = 0;
    for (int p = 0; p <= last && f.status == ExprStatus::ok; ++p) {
        int w = prog->code[p];
        if (stepped_over(w)) continue;
        step(f, w, p);
        if (f.status == ExprStatus::bad_code) failed_op = w;
    }
    if (f.status == ExprStatus::ok) {
        if (prog->result_type == EXPR_RESULT_NUMERIC) {
            if (f.nn < 1) f.fail(ExprStatus::bad_code);
            else if (num) *num = f.num[0];
        } else if (prog->result_type == EXPR_RESULT_STRING && str && f.ns >= 1) {
            // The bottom entry is the result; anything above it is released.
            // A pinned object is the program's own literal: the caller gets
            // a copy, which outlives the program.
            StrValue *r = f.str[0];
            if (!strval_is_short(r) && is_pinned(r)) {
                r = strval_clone(r);
                if (!r) f.fail(ExprStatus::no_memory);
            } else {
                f.str[0] = nullptr;
            }
            if (r) {
                *str = r;
                for (int k = f.ns - 1; k >= 1; --k) strtemp_free(f.str[k]);
                f.ns = 0;
            }
        } else if (prog->result_type != EXPR_RESULT_MATRIX) {
            // A matrix value stays with the matrix family (matrix_values.h).
            f.fail(ExprStatus::bad_code);
        }
    }
    f.release_strings();
    if (f.status == ExprStatus::ok) return 0;
    if (f.status == ExprStatus::no_memory) {
        if (prog->run_failed == 0) prog->run_failed = 1;
        run_failure(prog, num, str);
        return EXPR_RC_NO_MEMORY;
    }
    run_failure(prog, num, str);
    note_failed_call(prog, failed_op);
    return EXPR_RC_BAD_CODE;
}

double expr_eval_double(ParseRecord *rec, ExprProgram *prog, int obs) {
    double x = kDot;
    numeric_run(rec, prog, obs, &x);
    return x;
}

int expr_eval_double_fast(ParseRecord *rec, ExprProgram *prog, int obs, double *out) {
    if (prog->run_failed) {
        *out = prog->is_if ? 0 : kDot;
        return EXPR_RC_NO_MEMORY;
    }
    return numeric_run(rec, prog, obs, out);
}

bool expr_straight_value(const int16_t *code, int last_code, const double *num, int nnum,
                         double *out) {
    constexpr int STRAIGHT_STACK = 16;
    fpe_flag = 0;
    auto arith_op = [](int w) {
        return w == EXOP_ADD || w == EXOP_SUB || w == EXOP_MUL || w == EXOP_DIV;
    };
    // Two numbers and an operator, the commonest program, as the stack
    // below works it out.
    if (last_code == 4 && code[0] == EXOP_NUM_LITERAL && code[2] == EXOP_NUM_LITERAL &&
        arith_op(code[4])) {
        const int a = code[1], b = code[3];
        const int lim = std::min(nnum, EXPR_NUM_LITERALS);
        if (a < 0 || a >= lim || b < 0 || b >= lim) return false;
        const double x = arith(code[4], num[a], num[b]);
        *out = fpe_flag || !is_finite_value(x) ? kDot : x;
        return true;
    }
    double st[STRAIGHT_STACK];
    int nn = 0;
    const int last = std::min(last_code, EXPR_CODE_MAX - 1);
    for (int p = 0; p <= last; ++p) {
        const int w = code[p];
        if (w == EXOP_NUM_LITERAL) {
            if (p + 1 > last_code || nn == STRAIGHT_STACK) return false;
            const int k = code[++p];
            if (k < 0 || k >= nnum || k >= EXPR_NUM_LITERALS) return false;
            st[nn++] = num[k];
        } else if (arith_op(w) && nn >= 2) {
            --nn;
            st[nn - 1] = arith(w, st[nn - 1], st[nn]);
        } else {
            return false;
        }
    }
    if (nn < 1) return false;
    *out = fpe_flag || !is_finite_value(st[0]) ? kDot : st[0];
    return true;
}

int expr_eval_double_once(ParseRecord *rec, ExprProgram *prog, int obs, double *out) {
    // Anything else, or anything a run would report, takes the full run.
    if (prog->run_failed || prog->result_type != EXPR_RESULT_NUMERIC || reference_paths_on())
        return expr_eval_double_fast(rec, prog, obs, out);
    // What a run does first; the full run, when it takes over, does it
    // again alike.
    numeric_ranges(rec, prog);
    if (obs == prog->run_first)
        for (int k = 0; k <= prog->last_sum && k < EXPR_SUMS; ++k) prog->sums[k] = 0;
    if (expr_straight_value(prog->code, prog->last_code, prog->num, prog->nnum, out)) return 0;
    return expr_eval_double_fast(rec, prog, obs, out);
}

double expr_eval_status(ParseRecord *rec, ExprProgram *prog, int obs) {
    if (!prog->run_failed) {
        double x = kDot;
        numeric_run(rec, prog, obs, &x);
    }
    return prog->run_failed ? 1.0 : 0.0;
}

int expr_eval_value(ExprProgram *prog, int obs, StrValue **out) {
    if (prog->run_failed) {
        *out = strtemp_empty();
        return EXPR_RC_NO_MEMORY;
    }
    set_ranges(prog, obs_range_first, obs_range_last);
    double unused = 0;
    return expr_run(prog, obs, &unused, out);
}

StrValue *expr_eval_strval(ExprProgram *prog, int obs) {
    StrValue *v = nullptr;
    expr_eval_value(prog, obs, &v);
    return v;
}

char *expr_eval_string(ExprProgram *prog, int obs, char *buffer) {
    StrValue *v = nullptr;
    set_ranges(prog, obs_range_first, obs_range_last);
    double unused = 0;
    expr_run(prog, obs, &unused, &v);
    int32_t n = std::min<int32_t>(strval_len(v), STRVAL_SHORT_MAX);
    if (n > 0) std::memcpy(buffer, strval_data(v), static_cast<size_t>(n));
    buffer[n] = 0;
    strtemp_free(v);
    return buffer;
}

char *expr_eval_string(ExprProgram *prog, char *buffer) { return expr_eval_string(prog, 1, buffer); }

void expr_set_run_ranges(ParseRecord *rec, ExprProgram *prog) { numeric_ranges(rec, prog); }

bool expr_word_skipped(int w) { return stepped_over(w); }

int expr_eval_has_handler(int op) {
    if (stepped_over(op)) return 1;
    switch (op) {
    case EXOP_OR: case EXOP_AND: case EXOP_EQ: case EXOP_NE: case EXOP_GE: case EXOP_LE:
    case EXOP_LT: case EXOP_GT: case EXOP_ADD: case EXOP_SUB: case EXOP_MUL: case EXOP_POW:
    case EXOP_DIV: case EXOP_NOT: case EXOP_UNIFORM_OLD: case EXOP_NUM_LITERAL:
    case EXOP_STR_LITERAL: case EXOP_SUM: case EXOP_NUMVAR: case EXOP_NUMVAR_AT:
    case EXOP_STRVAR: case EXOP_STRVAR_AT: case EXOP_OBS_N: case EXOP_OBS_COUNT: case EXOP_CONS:
    case EXOP_RC: case EXOP_COEF_MARK: case EXOP_FN__result: case EXOP_FN_dofd: case EXOP_FN__by:
    case EXOP_FN__bylastcall: case EXOP_FN__byindex: case EXOP_FN__byn1: case EXOP_FN__byn2:
    case EXOP_MISSING_BEGIN: case EXOP_MISSING_NUM: case EXOP_MISSING_STR: case EXOP_MISSING_END:
    case EXOP_FN_invokememoryerror: case EXOP_STR_CONCAT: case EXOP_STR_REPEAT: case EXOP_STR_EQ:
    case EXOP_STR_GE: case EXOP_STR_LE: case EXOP_STR_LT: case EXOP_STR_GT: case EXOP_STR_NE:
    case EXOP_FN_mod: case EXOP_FN_atan2: case EXOP_FN_autocode: case EXOP_MAX: case EXOP_MIN:
    case EXOP_ROUND: case EXOP_COND_NUM: case EXOP_RECODE: case EXOP_IRECODE:
    case EXOP_INLIST_NUM: case EXOP_INRANGE_NUM: case EXOP_FN_clip: case EXOP_FN_chop:
    case EXOP_FN_reldif: case EXOP_FN_replay: case EXOP_TSVAR: case EXOP_FN_group:
    case EXOP_COND_STR:
        return 1;
    default:
        break;
    }
    if (expr_family_of(op)) return 1;
    if (fixed_args_count(op)) return 1;
    if (rng_expr_arity(op) >= 0) return 1;
    if (op >= EXOP_NEG && op <= EXOP_FN_trigamma) {
        double r = 0;
        return one_arg_kernel(op, 1.0, &r) ? 1 : 0;
    }
    return unary_kernel(op) ? 1 : 0;
}

// Greedy match with one backtrack point: the latest "*" takes one more byte
// whenever the rest fails, which is enough for * and ? patterns.
int str_wildcard_match(const char *text, int tlen, const char *pattern, int plen) {
    int t = 0, p = 0;
    int star_p = -1, star_t = 0;
    while (t < tlen) {
        if (p < plen) {
            char pc = pattern[p];
            if (pc == '*') {
                star_p = ++p;
                star_t = t;
                continue;
            }
            if (pc == '?') {
                ++p;
                ++t;
                continue;
            }
            if (pc == '\\' && p + 1 < plen && (pattern[p + 1] == '*' || pattern[p + 1] == '?')) {
                if (text[t] == pattern[p + 1]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (star_p < 0) return 0;
        p = star_p;
        t = ++star_t;
    }
    while (p < plen && pattern[p] == '*') ++p;
    return p == plen;
}

int expr_report_failure(int rc) {
    if (rc != EXPR_RC_BAD_CODE) return error(rc);
    const uint8_t saved = out_class;
    out_class = OUT_ERROR;
    out_line_break();
    const bool named = expr_failed_opcode != 0 && failed_name[0] != 0;
    std::string msg = named ? std::string("unknown function ") + failed_name + "()"
                            : std::string("expression could not be evaluated");
    out_text(msg.c_str());
    out_newline();
    out_class = saved;
    return named ? EXPR_RC_UNKNOWN_FUNCTION : EXPR_RC_BAD_CODE;
}
