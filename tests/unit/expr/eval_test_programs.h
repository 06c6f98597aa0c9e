// Hand-built programs for the evaluator's unit tests: code words and
// literals written directly, as the compiler would lay them out.
#pragma once
#include <cstring>
#include <string>

#include "engine/data/strl.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/opcodes.h"
#include "engine/expr/str_value.h"

struct TestProgram {
    ExprProgram p;
    TestProgram() {
        std::memset(&p, 0, sizeof p);
        expr_prog_clear(&p);
        expr_prog_zero_sums(&p);
    }
    ~TestProgram() {
        for (int k = 0; k < p.nstr; ++k) {
            if (!strval_is_short(p.str[k])) reinterpret_cast<GSO *>(p.str[k])->flags = 0;
            strtemp_free(p.str[k]);
        }
        p.nstr = 0;
    }
    TestProgram(const TestProgram &) = delete;
    TestProgram &operator=(const TestProgram &) = delete;

    TestProgram &op(int w) {
        p.code[++p.last_code] = static_cast<int16_t>(w);
        return *this;
    }
    TestProgram &num(double x) {
        p.num[p.nnum] = x;
        op(EXOP_NUM_LITERAL);
        return op(p.nnum++);
    }
    TestProgram &str(const char *s) {
        p.str[p.nstr] = strtemp_from_text(130, static_cast<int>(std::strlen(s)) + 1, s);
        // Objects the program keeps are pinned, as the compiler pins them.
        if (!strval_is_short(p.str[p.nstr])) reinterpret_cast<GSO *>(p.str[p.nstr])->flags = GSO_PINNED;
        op(EXOP_STR_LITERAL);
        p.result_type = EXPR_RESULT_STRING;
        return op(p.nstr++);
    }
    TestProgram &numeric() {
        p.result_type = EXPR_RESULT_NUMERIC;
        return *this;
    }
    TestProgram &string() {
        p.result_type = EXPR_RESULT_STRING;
        return *this;
    }
    double value(int obs = 1) { return expr_eval_double(nullptr, &p, obs); }
    std::string text(int obs = 1) {
        char buf[EXPR_STRING_BUF];
        expr_eval_string(&p, obs, buf);
        return buf;
    }
};
