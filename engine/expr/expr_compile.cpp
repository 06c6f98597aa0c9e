#include "engine/expr/expr_compile.h"

#include <cstring>

#include "engine/expr/expr_program.h"
#include "engine/interp/errors.h"
#include "engine/interp/number_text.h"
#include "engine/system/settings.h"

ExprFlags expr_flags = {};

namespace {

struct BinaryOp {
    const char *text;
    int16_t num_code;
    int16_t str_code;  // 0: none
};

// Search order = precedence, lowest first; each splits at its rightmost
// top-level occurrence, so all of them group from the left.
constexpr BinaryOp kBinaryOps[] = {
    {"|", EXOP_OR, 0},
    {"&", EXOP_AND, 0},
    {"==", EXOP_EQ, EXOP_STR_EQ},
    {">=", EXOP_GE, EXOP_STR_GE},
    {"<=", EXOP_LE, EXOP_STR_LE},
    {"<", EXOP_LT, EXOP_STR_LT},
    {">", EXOP_GT, EXOP_STR_GT},
    {"!=", EXOP_NE, EXOP_STR_NE},
    {"~=", EXOP_NE, EXOP_STR_NE},
    {"+", EXOP_ADD, EXOP_STR_CONCAT},
    {"-", EXOP_SUB, 0},
    {"*", EXOP_MUL, EXOP_STR_REPEAT},
    {"/", EXOP_DIV, 0},
};

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (c >= '0' && c <= '9') || (c & 0x80);
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Steps left from the closing double quote at p to its opening quote (a
// plain string); returns the opening quote's position or b.
const char *skip_back_plain(const char *p, const char *b) {
    const char *q = p - 1;
    while (q > b && *q != '"') --q;
    return q;
}

// Steps left from the "'" of a closing "' to the backquote of its opening
// `", with nesting.
const char *skip_back_compound(const char *p, const char *b) {
    int depth = 1;
    const char *q = p - 2;  // before the closing "'
    while (q > b) {
        if (q[0] == '"' && q[1] == '\'' && q - 1 >= b) {
            ++depth;
            q -= 1;
        } else if (q[-1] == '`' && q[0] == '"') {
            if (--depth == 0) return q - 1;
            q -= 1;
        }
        --q;
    }
    return b;
}

bool ends_compound(const char *p, const char *b) {
    return *p == '\'' && p > b && p[-1] == '"' && !(p - 1 > b && p[-2] == '`');
}

int mode_result_ok(int mode, int type) {
    switch (mode) {
    case EXPR_NUM_OR_STR:
        return type == EXPR_TYPE_NUM || type == EXPR_TYPE_STR;
    case EXPR_NUM_OR_MATRIX:
        return type == EXPR_TYPE_NUM || type == EXPR_TYPE_MAT;
    case EXPR_STRING:
        return type == EXPR_TYPE_STR;
    case EXPR_MATRIX:
        return type == EXPR_TYPE_MAT;
    default:
        return type == EXPR_TYPE_NUM;
    }
}

int emit_typed(int opcode, int type) { return expr_emit(opcode, -1, type); }

// Pops the top value and makes it a matrix: a number becomes 1 x 1, a
// string is a type mismatch.
int top_to_matrix() {
    int t = expr_top_type();
    if (t == EXPR_TYPE_MAT) return 0;
    if (t != EXPR_TYPE_NUM) return error(109);
    if (int rc = expr_pop_types(EXPR_TYPE_NUM, 1)) return rc;
    return emit_typed(EXOP_MAT_FROM_SCALAR, EXPR_TYPE_MAT);
}

int compile_join(const char *b, const char *e, const char *p, int opcode) {
    if (int rc = expr_compile_sub(b, p)) return rc;
    if (int rc = top_to_matrix()) return rc;
    if (int rc = expr_compile_sub(p + 1, e)) return rc;
    if (int rc = top_to_matrix()) return rc;
    if (int rc = expr_pop_types(EXPR_TYPE_MAT, 2)) return rc;
    expr_state->prog->has_matrix_ops = 1;
    return emit_typed(opcode, EXPR_TYPE_MAT);
}

int compile_binary(const BinaryOp &op, const char *b, const char *e, const char *p) {
    if (int rc = expr_compile_sub(b, p)) return rc;
    if (int rc = expr_compile_sub(p + std::strlen(op.text), e)) return rc;
    ExprCompileState *st = expr_state;
    const int right = st->types[st->depth - 1];
    const int left = st->types[st->depth - 2];
    if (left == EXPR_TYPE_MAT || right == EXPR_TYPE_MAT) {
        if (!expr_flags.matrix_mode) return error(509);
        if (op.text[1] != 0) return error(109);
        return expr_matrix_binary(op.text[0]);
    }
    const bool is_mul = op.text[0] == '*';
    if (op.str_code != 0 && right == EXPR_TYPE_STR) {
        if (is_mul) {
            if (left != EXPR_TYPE_NUM) return error(109);
            if (int rc = expr_pop_types(EXPR_TYPE_STR, 1)) return rc;
            if (int rc = expr_pop_types(EXPR_TYPE_NUM, 1)) return rc;
            return emit_typed(EXOP_STR_REPEAT, EXPR_TYPE_STR);
        }
        if (int rc = expr_pop_types(EXPR_TYPE_STR, 2)) return rc;
        return emit_typed(op.str_code,
                          op.str_code == EXOP_STR_CONCAT ? EXPR_TYPE_STR : EXPR_TYPE_NUM);
    }
    if (is_mul && right == EXPR_TYPE_NUM && left == EXPR_TYPE_STR) {
        if (int rc = expr_pop_types(EXPR_TYPE_NUM, 1)) return rc;
        if (int rc = expr_pop_types(EXPR_TYPE_STR, 1)) return rc;
        return emit_typed(EXOP_STR_REPEAT, EXPR_TYPE_STR);
    }
    if (int rc = expr_pop_types(EXPR_TYPE_NUM, 2)) return rc;
    return emit_typed(op.num_code, EXPR_TYPE_NUM);
}

// Unary ! ~ -; *done tells whether the range was one.
int compile_unary(const char *b, const char *e, bool *done) {
    *done = true;
    if (*b == '!' || *b == '~') {
        if (int rc = expr_compile_sub(b + 1, e)) return rc;
        if (int rc = expr_pop_types(EXPR_TYPE_NUM, 1)) return rc;
        return emit_typed(EXOP_NOT, EXPR_TYPE_NUM);
    }
    if (*b == '-') {
        if (int rc = expr_compile_sub(b + 1, e)) return rc;
        int t = expr_top_type();
        if (t == EXPR_TYPE_NUM) {
            expr_pop_types(EXPR_TYPE_NUM, 1);
            return emit_typed(EXOP_NEG, EXPR_TYPE_NUM);
        }
        if (t == EXPR_TYPE_MAT) {
            if (!expr_flags.matrix_mode) return error(509);
            expr_pop_types(EXPR_TYPE_MAT, 1);
            expr_state->prog->has_matrix_ops = 1;
            return emit_typed(EXOP_MAT_NEG, EXPR_TYPE_MAT);
        }
        return error(109);
    }
    *done = false;
    return 0;
}

// Whether [b, e) contains any of the characters.
bool range_has(const char *b, const char *e, const char *chars) {
    for (const char *p = b; p < e; ++p)
        if (std::strchr(chars, *p)) return true;
    return false;
}

int compile_range(const char *b, const char *e);

}  // namespace

int expr_top_type() {
    ExprCompileState *st = expr_state;
    return st->depth > 0 ? st->types[st->depth - 1] : -1;
}

int expr_emit_num(double value) {
    int index = 0;
    if (int rc = expr_add_num_literal(expr_state->prog, value, &index)) return rc;
    return expr_emit(EXOP_NUM_LITERAL, index, EXPR_TYPE_NUM);
}

int expr_emit_text(const char *text) {
    int index = 0;
    if (int rc = expr_str_literal_text(expr_state->prog, const_cast<char *>(text), false, &index))
        return rc;
    return expr_emit(EXOP_STR_LITERAL, index, EXPR_TYPE_STR);
}

int expr_matrix_binary(char op) {
    ExprCompileState *st = expr_state;
    auto right = [st] { return static_cast<int>(st->types[st->depth - 1]); };
    auto left = [st] { return static_cast<int>(st->types[st->depth - 2]); };
    st->prog->has_matrix_ops = 1;
    if (op == '-') {
        if (right() == EXPR_TYPE_MAT) {
            expr_pop_types(EXPR_TYPE_MAT, 1);
            if (int rc = emit_typed(EXOP_MAT_NEG, EXPR_TYPE_MAT)) return rc;
        } else if (right() == EXPR_TYPE_NUM) {
            expr_pop_types(EXPR_TYPE_NUM, 1);
            if (int rc = emit_typed(EXOP_NEG, EXPR_TYPE_NUM)) return rc;
        } else {
            return error(109);
        }
        op = '+';
    }
    switch (op) {
    case '+':
        if (right() == EXPR_TYPE_MAT && left() == EXPR_TYPE_MAT) {
            expr_pop_types(EXPR_TYPE_MAT, 2);
            return emit_typed(EXOP_MAT_ADD, EXPR_TYPE_MAT);
        }
        if (right() == EXPR_TYPE_MAT && left() == EXPR_TYPE_NUM) {
            expr_pop_types(EXPR_TYPE_MAT, 1);
            expr_pop_types(EXPR_TYPE_NUM, 1);
            return emit_typed(EXOP_MAT_ADD_SCALAR, EXPR_TYPE_MAT);
        }
        if (right() == EXPR_TYPE_NUM && left() == EXPR_TYPE_MAT) {
            expr_pop_types(EXPR_TYPE_NUM, 1);
            if (int rc = emit_typed(EXOP_MAT_FROM_SCALAR, EXPR_TYPE_MAT)) return rc;
            expr_pop_types(EXPR_TYPE_MAT, 2);
            return emit_typed(EXOP_MAT_ADD, EXPR_TYPE_MAT);
        }
        return error(109);
    case '*':
        if (right() == EXPR_TYPE_MAT && left() == EXPR_TYPE_MAT) {
            expr_pop_types(EXPR_TYPE_MAT, 2);
            return emit_typed(EXOP_MAT_MUL, EXPR_TYPE_MAT);
        }
        if ((right() == EXPR_TYPE_MAT && left() == EXPR_TYPE_NUM) ||
            (right() == EXPR_TYPE_NUM && left() == EXPR_TYPE_MAT)) {
            st->depth -= 2;
            --st->live_mat;
            return emit_typed(EXOP_MAT_MUL_SCALAR, EXPR_TYPE_MAT);
        }
        return error(109);
    case '/':
        if (right() == EXPR_TYPE_NUM && left() == EXPR_TYPE_MAT) {
            expr_pop_types(EXPR_TYPE_NUM, 1);
            expr_pop_types(EXPR_TYPE_MAT, 1);
            return emit_typed(EXOP_MAT_DIV_SCALAR, EXPR_TYPE_MAT);
        }
        return error(109);
    default:
        return error(109);
    }
}

bool expr_enclosed(const char *b, const char *e) {
    if (e - b < 2) return false;
    const char open = *b;
    const char close = open == '(' ? ')' : open == '[' ? ']' : 0;
    if (close == 0 || e[-1] != close) return false;
    int depth = 1;
    for (const char *p = b + 1; p < e - 1; ++p) {
        if (*p == '"') {
            ++p;
            while (p < e - 1 && *p != '"') ++p;
            continue;
        }
        if (*p == '`' && p[1] == '"') {
            int nest = 1;
            p += 2;
            while (p < e - 1 && nest > 0) {
                if (p[0] == '`' && p[1] == '"') {
                    ++nest;
                    ++p;
                } else if (p[0] == '"' && p[1] == '\'') {
                    --nest;
                    ++p;
                }
                ++p;
            }
            --p;
            continue;
        }
        if (*p == open) ++depth;
        if (*p == close && --depth == 0) return false;
    }
    return true;
}

const char *expr_find_op(const char *b, const char *e, const char *op) {
    const size_t len = std::strlen(op);
    if (e - b < 3) return nullptr;
    int depth = 0;
    const char *p = e - 1;
    // Start state from the last character, which is never a match itself.
    if (*p == ')' || *p == ']') {
        depth = 1;
    } else if (ends_compound(p, b)) {
        p = skip_back_compound(p, b);
    } else if (*p == '"') {
        p = skip_back_plain(p, b);
    }
    for (--p; p > b; --p) {
        char c = *p;
        if (c == ')' || c == ']') {
            ++depth;
            continue;
        }
        if (c == '(' || c == '[') {
            --depth;
            continue;
        }
        if (ends_compound(p, b)) {
            p = skip_back_compound(p, b);
            continue;
        }
        if (c == '"') {
            p = skip_back_plain(p, b);
            continue;
        }
        if (depth != 0) continue;
        if (p + len > e || std::strncmp(p, op, len) != 0) continue;
        if ((op[0] == '+' || op[0] == '-') && !expr_is_binary_sign(p, b, e)) continue;
        return p;
    }
    return nullptr;
}

bool expr_is_binary_sign(const char *p, const char *b, const char *e) {
    if (p <= b) return false;
    const char before = p[-1];
    if (std::strchr("#*-/^", before)) return false;
    const char after = p + 1 < e ? p[1] : 0;
    if (before == 'd' || before == 'D' || before == 'e' || before == 'E') {
        if (!is_digit(after)) return true;
        if (p - 2 < b || !(is_digit(p[-2]) || p[-2] == '.')) return true;
        const char *q = p - 2;
        while (q >= b && (is_digit(*q) || *q == '.')) --q;
        if (q < b) return false;
        if (is_letter(*q) || *q == '_') return true;
        return false;
    }
    if (before == 'x' || before == 'X') {
        if (!is_hex(after)) return true;
        if (p - 2 < b || !is_hex(p[-2])) return true;
        const char *q = p - 2;
        while (q >= b && is_hex(*q)) --q;
        if (q < b || *q != '.') return true;
        --q;
        if (q < b || (*q != '0' && *q != '1')) return true;
        if (q == b) return false;
        const char c = q[-1];
        if (is_name_char(c) || c == '.') return true;
        return false;
    }
    return true;
}

int expr_args(const char *b, const char *e, bool compile, int *count) {
    if (expr_enclosed(b, e)) {
        ++b;
        --e;
    }
    *count = 0;
    if (b >= e) return 0;
    // Item boundaries from the right, so items compile last first.
    const char *item_end = e;
    int depth = 0;
    int n = 0;
    const char *p = e - 1;
    for (;; --p) {
        bool boundary = p < b;
        if (!boundary) {
            char c = *p;
            if (c == ')' || c == ']') {
                ++depth;
            } else if (c == '(' || c == '[') {
                --depth;
            } else if (ends_compound(p, b)) {
                p = skip_back_compound(p, b);
            } else if (c == '"') {
                p = skip_back_plain(p, b);
            } else if (c == ',' && depth == 0) {
                boundary = true;
            }
        }
        if (boundary) {
            ++n;
            if (compile)
                if (int rc = expr_compile_sub(p + 1, item_end)) return rc;
            item_end = p;
            if (p < b) break;
        }
    }
    *count = n;
    return 0;
}

int expr_compile_sub(const char *b, const char *e) {
    ExprCompileState *st = expr_state;
    if (st->nesting >= EXPR_NESTING_MAX) return error(130);
    ++st->nesting;
    int rc = compile_range(b, e);
    --st->nesting;
    return rc;
}

namespace {

int compile_range(const char *b, const char *e) {
    // 1. Enclosing brackets; a parenthesized matrix range joins.
    bool dropped_paren = false;
    while (b < e && expr_enclosed(b, e)) {
        if (*b == '(') dropped_paren = true;
        ++b;
        --e;
    }
    if (expr_flags.matrix_mode && dropped_paren && !expr_flags.join_mode && b < e) {
        expr_flags.join_mode = 1;
        int rc = expr_compile_sub(b, e);
        expr_flags.join_mode = 0;
        return rc;
    }
    // 2.
    if (b >= e) return error(198);
    // 3. Join operators.
    if (expr_flags.join_mode) {
        if (const char *p = expr_find_op(b, e, "\\")) return compile_join(b, e, p, EXOP_MAT_ROWJOIN);
        if (const char *p = expr_find_op(b, e, ",")) return compile_join(b, e, p, EXOP_MAT_COLJOIN);
    }
    // 4. Binary operators.
    for (const BinaryOp &op : kBinaryOps) {
        if (std::memchr(b + 1, op.text[0], static_cast<size_t>(e - b - 1)) == nullptr) continue;
        if (const char *p = expr_find_op(b, e, op.text)) return compile_binary(op, b, e, p);
    }
    // 5. Kronecker product.
    if (expr_flags.matrix_mode) {
        if (const char *p = expr_find_op(b, e, "#")) {
            if (int rc = expr_compile_sub(b, p)) return rc;
            if (int rc = expr_compile_sub(p + 1, e)) return rc;
            if (int rc = expr_pop_types(EXPR_TYPE_MAT, 2)) return rc;
            expr_state->prog->has_matrix_ops = 1;
            return emit_typed(EXOP_MAT_KRON, EXPR_TYPE_MAT);
        }
    }
    // 6.-8. Unary operators bind more loosely than ^ from version 5.0 on.
    const bool unary_first = version_in_force >= 500;
    if (unary_first) {
        bool done = false;
        int rc = compile_unary(b, e, &done);
        if (done) return rc;
    }
    if (std::memchr(b + 1, '^', static_cast<size_t>(e - b - 1)) != nullptr) {
        if (const char *p = expr_find_op(b, e, "^")) {
            if (int rc = expr_compile_sub(b, p)) return rc;
            if (int rc = expr_compile_sub(p + 1, e)) return rc;
            if (int rc = expr_pop_types(EXPR_TYPE_NUM, 2)) return rc;
            return emit_typed(EXOP_POW, EXPR_TYPE_NUM);
        }
    }
    if (!unary_first) {
        bool done = false;
        int rc = compile_unary(b, e, &done);
        if (done) return rc;
    }
    // 9. Transpose.
    if (expr_flags.matrix_mode && e - b >= 2 && e[-1] == '\'' && e[-2] != '"') {
        if (int rc = expr_compile_sub(b, e - 1)) return rc;
        int t = expr_top_type();
        if (t == EXPR_TYPE_NUM) return 0;
        if (t == EXPR_TYPE_STR) return error(109);
        expr_pop_types(EXPR_TYPE_MAT, 1);
        expr_state->prog->has_matrix_ops = 1;
        return emit_typed(EXOP_MAT_TRANSPOSE, EXPR_TYPE_MAT);
    }
    // 10. String literals.
    if (*b == '"' || (*b == '`' && e - b > 1 && b[1] == '"')) return expr_string_literal(b, e);
    // 11. Numbers; with variables about, 1e5-like text may be a name first.
    if (!(expr_flags.dataset_mode && range_has(b, e, "dDeE") && !range_has(b, e, "+-"))) {
        const size_t n = static_cast<size_t>(e - b);
        if (n < 64) {
            char text[64];
            std::memcpy(text, b, n);
            text[n] = 0;
            double value = 0;
            if (text_to_double(text, &value, true) == 0) return expr_emit_num(value);
        }
    }
    // 12.
    return expr_operand(b, e);
}

}  // namespace

int expr_codegen(char *buffer, ExprProgram *prog, int mode, bool join) {
    prog->last_code = -1;
    prog->last_sum = -1;
    prog->has_matrix_ops = 0;
    prog->run_failed = 0;
    prog->is_if = 0;
    // A nested compile (through a service that compiles) keeps the outer
    // compile's state and flags intact.
    ExprCompileState state{};
    state.prog = prog;
    ExprCompileState *saved_state = expr_state;
    const ExprFlags saved_flags = expr_flags;
    expr_state = &state;
    expr_flags.inside_missing = 0;
    const bool matrix = mode == EXPR_MATRIX || mode == EXPR_NUM_OR_MATRIX;
    expr_flags.matrix_mode = matrix;
    expr_flags.dataset_mode = !matrix;
    expr_flags.names_only = 0;
    expr_flags.matrix_names = 0;
    expr_flags.tsset_checked = 0;
    expr_flags.join_mode = join;

    int rc = expr_compile_sub(buffer, buffer + std::strlen(buffer));
    if (rc == 0) {
        const int type = state.depth == 1 ? state.types[0] : -1;
        if (type == EXPR_TYPE_NUM)
            prog->result_type = EXPR_RESULT_NUMERIC;
        else if (type == EXPR_TYPE_STR)
            prog->result_type = EXPR_RESULT_STRING;
        else if (type == EXPR_TYPE_MAT)
            prog->result_type = EXPR_RESULT_MATRIX;
        if (type < 0 || !mode_result_ok(mode, type)) rc = error(109);
    }
    expr_flags = saved_flags;
    expr_state = saved_state;
    return rc;
}
