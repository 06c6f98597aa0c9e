#include "engine/expr/expr_program.h"

#include <cmath>
#include <cstring>

#include "engine/interp/errors.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr const char *kOperators = "|&=><+-*/^:!~#";
constexpr const char *kJoinOperators = "|&=><+-*/^:!~#\\,";

int lex_error(const char *text, int rc) {
    out_class = OUT_ERROR;
    out_text(text);
    out_newline();
    return rc;
}

bool is_operator(const char *ops, char c) { return c != 0 && std::strchr(ops, c) != nullptr; }

// Appends one character unless the buffer is full.
struct Copy {
    char *buf;
    int size;
    int n = 0;
    bool put(char c) {
        if (n >= size - 1) return false;
        buf[n++] = c;
        return true;
    }
};

int compile_common(Tokenizer *tok, ExprProgram *out, bool stop_at_bracket, bool scan_only) {
    char *buf = scratch_line_alloc();
    if (buf == nullptr) return 9710;
    expr_prog_reset(out);
    int rc = expr_lex(tok, buf, line_max, stop_at_bracket, false);
    if (rc == 0 && !scan_only) {
        // Until the code generator exists no program may look compiled.
        out_class = OUT_ERROR;
        out_text("expression compiler not available");
        out_newline();
        rc = EXPR_RC_NO_COMPILER;
    }
    scratch_release(buf);
    if (rc != 0) expr_prog_destroy(out);
    return rc;
}

}  // namespace

// The lexical pass finds where the expression ends: at depth 0, a comma
// (outside join mode), a brace, a lone "=" after an operand, or a blank
// between an operand and something that is not an operator.
int expr_lex(Tokenizer *tok, char *buffer, int size, bool end_at_bracket, bool join) {
    const char *ops = join ? kJoinOperators : kOperators;
    char *p = tok->c_ptr;
    Copy copy{buffer, size};
    char prev = '+';
    int paren = 0, brack = 0;
    auto too_long = [] { return error(130); };
    for (;;) {
        bool blank_before = (*p == ' ');
        while (*p == ' ') ++p;
        char c = *p;
        if (paren + brack == 0) {
            bool prev_operand = !is_operator(ops, prev);
            if (c == 0) {
                if (!prev_operand) return error(198);
                break;
            }
            if (!join && c == ',') break;
            if (c == '{' || c == '}') break;
            if (c == '=' && p[1] != '=' && prev_operand) break;
            if (prev_operand && blank_before && !is_operator(ops, c) && c != '\'') break;
        } else if (c == 0) {
            return lex_error("too few ')' or ']'", 132);
        }
        if (c == ']' && brack == 0) {
            if (end_at_bracket && paren == 0) break;
            return lex_error("too many ')' or ']'", 132);
        }
        if (c == ')' && paren == 0) return lex_error("too many ')' or ']'", 132);
        if (!copy.put(c)) return too_long();
        ++p;
        if (c == '"') {
            while (*p != '"') {
                if (*p == 0) return lex_error("too few quotes", 132);
                if (!copy.put(*p++)) return too_long();
            }
            if (!copy.put(*p++)) return too_long();
            prev = '"';
            continue;
        }
        if (c == '`' && *p == '"') {
            int depth = 1;
            if (!copy.put(*p++)) return too_long();
            while (depth > 0) {
                if (*p == 0) return lex_error("too few quotes", 132);
                if (p[0] == '`' && p[1] == '"') {
                    ++depth;
                } else if (p[0] == '"' && p[1] == '\'') {
                    --depth;
                } else {
                    if (!copy.put(*p++)) return too_long();
                    continue;
                }
                if (!copy.put(p[0]) || !copy.put(p[1])) return too_long();
                p += 2;
            }
            prev = '\'';
            continue;
        }
        if (c == '(') ++paren;
        if (c == '[') ++brack;
        if (c == ')') --paren;
        if (c == ']') --brack;
        prev = c;
    }
    buffer[copy.n] = 0;
    tok_init(tok, p);
    return 0;
}

int expr_compile(Tokenizer *tok, ExprProgram *out, int mode, bool stop_at_bracket, bool scan_only,
                 const char *alt_names, int alt_count) {
    (void)mode;
    (void)alt_names;
    (void)alt_count;
    // The text bounds leave out the blanks around the expression.
    char *begin = tok->c_ptr;
    while (*begin == ' ') ++begin;
    int rc = compile_common(tok, out, stop_at_bracket, scan_only);
    if (rc != 0) return rc;
    const char *end = tok->c_ptr;
    while (end > begin && end[-1] == ' ') --end;
    out->text_begin = begin;
    out->text_end = end;
    return 0;
}

int expr_compile_private(Tokenizer *tok, ExprProgram *out, int mode, bool stop_at_bracket,
                         bool scan_only, const char *alt_names, int alt_count) {
    int rc = expr_compile(tok, out, mode, stop_at_bracket, scan_only, alt_names, alt_count);
    out->private_store = (rc == 0);
    return rc;
}

void expr_prog_clear(ExprProgram *prog) {
    prog->nnum = 0;
    prog->nstr = 0;
    prog->last_code = -1;
    prog->last_sum = -1;
    prog->run_failed = 0;
    prog->is_if = 0;
    prog->result_type = EXPR_RESULT_NUMERIC;
    prog->has_matrix_ops = 0;
    prog->names = nullptr;
    prog->nnames = 0;
    prog->varlist = nullptr;
    prog->private_store = 0;
    prog->text_begin = nullptr;
    prog->text_end = nullptr;
}

// Nothing compiled here owns string literals yet, so emptying the pools
// releases everything the program holds.
void expr_prog_destroy(ExprProgram *prog) {
    prog->nnum = 0;
    prog->nstr = 0;
    prog->last_code = -1;
    prog->last_sum = -1;
    prog->private_store = 0;
}

void expr_prog_zero_sums(ExprProgram *prog) {
    for (double &s : prog->sums) s = 0;
}

void expr_prog_reset(ExprProgram *prog) {
    expr_prog_destroy(prog);
    expr_prog_zero_sums(prog);
}

double expr_reldif(double x, double y, int equal_is_zero) {
    if (MissingValue::is_missing(x) || MissingValue::is_missing(y)) return system_missing;
    if (equal_is_zero && x == y) return 0;
    return std::fabs(x - y) / (std::fabs(y) + 1);
}
