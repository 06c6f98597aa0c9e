#include "engine/expr/expr_eval.h"

#include "engine/expr/expr_program.h"
#include "engine/system/numeric_limits.h"

// Until the code generator exists no program carries code, so the entries
// answer as they do for an empty program.

double expr_eval_double(ParseRecord *, ExprProgram *) { return system_missing; }

int expr_eval_double_fast(ParseRecord *, ExprProgram *prog, int, double *) {
    return prog == nullptr || prog->last_code < 0;
}

int expr_eval_value(ExprProgram *, int, StrValue **out) {
    if (out) *out = nullptr;
    return EXPR_RC_NO_COMPILER;
}

char *expr_eval_string(ExprProgram *, char *buffer) {
    buffer[0] = 0;
    return buffer;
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
