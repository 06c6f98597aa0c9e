// One evaluation's stacks, shared by the evaluator and the function-family
// files that run opcodes on its behalf (expr_families.h).
//
// Arguments of a call sit on two stacks by kind: numbers on `num`, string
// values on `str`. Within each stack the first argument of the call is on
// top (num[nn - 1], str[ns - 1]). A handler pops what it reads, releases the
// string values it popped (strtemp_free) and pushes one result. Failures are
// recorded once with fail(); the evaluator stops at the first.
//
// Needs: expr_eval.h (stack sizes), str_value.h (string values).
#pragma once
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/str_value.h"
#include "engine/system/numeric_limits.h"

enum class ExprStatus { ok, no_memory, bad_code };

struct ExprFrame {
    ExprProgram *prog;
    int obs;
    int nn = 0;
    int ns = 0;
    double num[EXPR_EVAL_NUM_STACK];
    StrValue *str[EXPR_EVAL_STR_STACK];
    int missing_flag = 0;
    ExprStatus status = ExprStatus::ok;

    bool fail(ExprStatus s) {
        if (status == ExprStatus::ok) status = s;
        return false;
    }
    bool need(int k) { return nn >= k || fail(ExprStatus::bad_code); }
    bool need_str(int k) { return ns >= k || fail(ExprStatus::bad_code); }
    double &top() { return num[nn - 1]; }
    // Pops the top number; system missing, the frame failed, when there is none.
    double pop_num() {
        if (!need(1)) return system_missing;
        return num[--nn];
    }
    bool push(double x) {
        if (nn >= EXPR_EVAL_NUM_STACK) return fail(ExprStatus::bad_code);
        num[nn++] = x;
        return true;
    }
    // Takes ownership of v; NULL is the constructors' memory failure.
    bool push_str(StrValue *v) {
        if (!v) return fail(ExprStatus::no_memory);
        if (ns >= EXPR_EVAL_STR_STACK) {
            strtemp_free(v);
            return fail(ExprStatus::bad_code);
        }
        str[ns++] = v;
        return true;
    }
    StrValue *pop_str() { return str[--ns]; }
    void release_strings() {
        while (ns > 0) strtemp_free(str[--ns]);
    }
    // The code word after position p (a count or an index the compiler
    // wrote behind the opcode), advancing p.
    bool operand(int &p, int *out) {
        if (p + 1 > prog->last_code) return fail(ExprStatus::bad_code);
        *out = prog->code[++p];
        return true;
    }
};
