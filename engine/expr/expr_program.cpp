#include "engine/expr/expr_program.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/data/dsa_store.h"
#include "engine/data/strl.h"
#include "engine/expr/expr_cache.h"
#include "engine/expr/expr_compile.h"
#include "engine/expr/expr_query.h"
#include "engine/expr/str_value.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr const char *kOperators = "|&=><+-*/^:!~#";
constexpr const char *kJoinOperators = "|&=><+-*/^:!~#\\,";

// The operator sets as a bit per byte value: the lexical pass tests every
// character of an expression.
struct OperatorSet {
    uint64_t bits[4] = {};
    explicit OperatorSet(const char *ops) {
        for (const char *p = ops; *p; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            bits[c >> 6] |= uint64_t{1} << (c & 63);
        }
    }
    bool has(char ch) const {
        const auto c = static_cast<unsigned char>(ch);
        return (bits[c >> 6] >> (c & 63)) & 1;
    }
};

const OperatorSet plain_operators(kOperators);
const OperatorSet join_operators(kJoinOperators);

bool is_operator(const char *ops, char c) {
    return (ops == kJoinOperators ? join_operators : plain_operators).has(c);
}

bool is_name_or_number(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.';
}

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

// The common compile worker: lexical pass into a scratch line, then (unless
// only the extent is wanted) the code generator against the given names.
int compile_common(Tokenizer *tok, ExprProgram *out, int mode, bool stop_at_bracket,
                   bool scan_only, bool join, const char *names, int nnames,
                   ExprVarList *collect) {
    char *buf = scratch_line_alloc();
    if (buf == nullptr) return 9710;
    expr_prog_reset(out);
    out->varlist = collect;
    char *begin = tok->c_ptr;
    while (*begin == ' ') ++begin;
    int rc = expr_lex(tok, buf, line_max, stop_at_bracket, join);
    if (rc == 0) {
        // The text bounds leave out the blanks around the expression.
        const char *end = tok->c_ptr;
        while (end > begin && end[-1] == ' ') --end;
        out->text_begin = begin;
        out->text_end = end;
        if (!scan_only) {
            // Only compiles against the dataset's names that collect no
            // variable list go through the cache.
            const bool cached = names == nullptr && collect == nullptr;
            const bool deferred = expr_flags.deferred != 0;
            if (cached && exprcache_fetch(buf, mode, join, deferred, out)) {
                rc = 0;
            } else {
                out->names = names ? names : cur_tables.nam;
                out->nnames = names ? nnames : cur_K;
                rc = expr_codegen(buf, out, mode, join);
                out->names = nullptr;
                out->nnames = 0;
                if (rc == 0 && cached) exprcache_keep(buf, mode, join, deferred, out);
            }
        }
    }
    scratch_release(buf);
    if (rc != 0) expr_prog_destroy(out);
    if (collect == nullptr) out->varlist = nullptr;
    return rc;
}

// Runs the worker with the deferred flag set as asked and puts back the
// value it found, so a compile nested in a deferred one leaves it deferred.
int compile_with_deferred(uint8_t deferred, Tokenizer *tok, ExprProgram *out, int mode,
                          bool stop_at_bracket, bool scan_only, bool join, const char *names,
                          int nnames, ExprVarList *collect) {
    const uint8_t saved = expr_flags.deferred;
    expr_flags.deferred = deferred;
    int rc = compile_common(tok, out, mode, stop_at_bracket, scan_only, join, names, nnames,
                            collect);
    expr_flags.deferred = saved;
    return rc;
}

void release_value(StrValue *v) {
    if (v != nullptr) strtemp_free(v);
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
            return err_line("too few ')' or ']'", 132);
        }
        if (c == ']' && brack == 0) {
            if (end_at_bracket && paren == 0) break;
            return err_line("too many ')' or ']'", 132);
        }
        if (c == ')' && paren == 0) return err_line("too many ')' or ']'", 132);
        if (!copy.put(c)) return too_long();
        ++p;
        if (c == '"') {
            while (*p != '"') {
                if (*p == 0) return err_line("too few quotes", 132);
                if (!copy.put(*p++)) return too_long();
            }
            if (!copy.put(*p++)) return too_long();
            prev = '"';
            continue;
        }
        if (c == '`' && *p == '"') {
            int left = 0;
            const char *after = skip_compound_quoted(p - 1, &left);
            while (p < after)
                if (!copy.put(*p++)) return too_long();
            if (left > 0) return err_line("too few quotes", 132);
            prev = '\'';
            continue;
        }
        if (c == '(') ++paren;
        if (c == '[') ++brack;
        if (c == ')') --paren;
        if (c == ']') --brack;
        prev = c;
        // The rest of a name or number passes every test above (no blank
        // comes before it, it is no operator, quote or bracket): copied at
        // once.
        while (is_name_or_number(*p)) {
            if (!copy.put(*p)) return too_long();
            prev = *p++;
        }
    }
    buffer[copy.n] = 0;
    tok_init(tok, p);
    return 0;
}

int expr_compile(Tokenizer *tok, ExprProgram *out, int mode, bool stop_at_bracket, bool scan_only,
                 const char *alt_names, int alt_count) {
    return compile_with_deferred(0, tok, out, mode, stop_at_bracket, scan_only, false, alt_names,
                                 alt_count, nullptr);
}

int expr_compile_private(Tokenizer *tok, ExprProgram *out, int mode, bool stop_at_bracket,
                         bool scan_only, const char *alt_names, int alt_count) {
    int rc = expr_compile(tok, out, mode, stop_at_bracket, scan_only, alt_names, alt_count);
    out->private_store = (rc == 0);
    return rc;
}

int expr_compile_std(ExprProgram *out, int mode, bool end_at_bracket, bool check_only) {
    return compile_with_deferred(1, &cmd_tok, out, mode, end_at_bracket, check_only, false,
                                 nullptr, 0, nullptr);
}

int expr_compile_matrix(ExprProgram *out, int mode, bool end_at_bracket, bool check_only,
                        bool join) {
    return compile_with_deferred(0, &cmd_tok, out, mode, end_at_bracket, check_only, join,
                                 nullptr, 0, nullptr);
}

int expr_compile_collect(Tokenizer *tok, ExprProgram *out, int mode, bool end_at_bracket,
                         bool check_only, const char *names, int nnames) {
    ExprVarList *list = exprvarlist_new();
    if (list == nullptr) return error(909);
    int rc = compile_with_deferred(0, tok, out, mode, end_at_bracket, check_only, false, names,
                                   nnames, list);
    if (rc != 0) {
        exprvarlist_free(list);
        out->varlist = nullptr;
        return rc;
    }
    out->varlist = list;
    return 0;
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

// Borrowed literals belong to someone else; owned objects lose their pin
// before they go, so gso_free really frees them.
void expr_prog_destroy(ExprProgram *prog) {
    for (int i = 0; i < prog->nstr && i < EXPR_STR_LITERALS; ++i) {
        StrValue *v = prog->str[i];
        prog->str[i] = nullptr;
        if (v == nullptr || prog->borrowed[i]) continue;
        if (strval_is_short(v)) {
            std::free(v);
        } else {
            GSO *g = reinterpret_cast<GSO *>(v);
            g->flags &= static_cast<uint8_t>(~GSO_PINNED);
            gso_free(g);
        }
    }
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

// ---------------------------------------------------------------------------
// Writer primitives

ExprCompileState *expr_state = nullptr;

int expr_emit(int opcode, int operand, int type) {
    ExprCompileState *st = expr_state;
    ExprProgram *prog = st->prog;
    if (prog->last_code + 1 >= EXPR_CODE_MAX) return error(130);
    prog->code[++prog->last_code] = static_cast<int16_t>(opcode);
    if (operand != -1) {
        if (prog->last_code + 1 >= EXPR_CODE_MAX) return error(130);
        prog->code[++prog->last_code] = static_cast<int16_t>(operand);
    }
    if (type == EXPR_NO_RESULT) return 0;
    if (st->depth >= EXPR_TYPE_STACK_MAX) return error(130);
    if (type == EXPR_TYPE_STR) {
        if (st->live_str >= EXPR_LIVE_STR_MAX) return error(130);
        ++st->live_str;
    } else if (type == EXPR_TYPE_MAT) {
        if (st->live_mat >= EXPR_LIVE_MAT_MAX) return error(130);
        ++st->live_mat;
    }
    st->types[st->depth++] = static_cast<uint8_t>(type);
    return 0;
}

int expr_pop_types(int type, int n) {
    ExprCompileState *st = expr_state;
    for (int i = 0; i < n; ++i) {
        if (st->depth <= 0 || st->types[st->depth - 1] != type) return error(109);
        --st->depth;
        if (type == EXPR_TYPE_STR) --st->live_str;
        if (type == EXPR_TYPE_MAT) --st->live_mat;
    }
    return 0;
}

int expr_add_num_literal(ExprProgram *prog, double value, int *index) {
    // == makes 0 and -0 one entry and never matches a NaN.
    for (int i = 0; i < prog->nnum; ++i) {
        if (prog->num[i] == value) {
            *index = i;
            return 0;
        }
    }
    if (prog->nnum >= EXPR_NUM_LITERALS) return err_line("too many numeric literals", 130);
    prog->num[prog->nnum] = value;
    *index = prog->nnum++;
    return 0;
}

int expr_add_str_literal(ExprProgram *prog, StrValue *value, int *index) {
    if (value == nullptr) return err_line("invalid NULL string literal", 9567);
    const bool short_form = strval_is_short(value);
    for (int i = 0; i < prog->nstr; ++i) {
        const StrValue *have = prog->str[i];
        bool same;
        if (short_form && strval_is_short(have))
            same = std::strcmp(reinterpret_cast<const char *>(value) + 1,
                               reinterpret_cast<const char *>(have) + 1) == 0;
        else
            same = strval_compare(value, have) == 0 && strval_len(value) == strval_len(have);
        if (same) {
            release_value(value);
            *index = i;
            return 0;
        }
    }
    if (prog->nstr >= EXPR_STR_LITERALS) {
        release_value(value);
        return err_line("too many string literals", 130);
    }
    const int slot = prog->nstr;
    if (short_form) {
        const char *text = reinterpret_cast<const char *>(value) + 1;
        const size_t len = std::strlen(text);
        // Own exact-size copy in the short layout: marker byte, text, NUL.
        char *copy = static_cast<char *>(std::malloc(len + 2));
        if (copy == nullptr) {
            release_value(value);
            return error(950);
        }
        copy[0] = 0;
        std::memcpy(copy + 1, text, len + 1);
        release_value(value);
        prog->str[slot] = reinterpret_cast<StrValue *>(copy);
        prog->borrowed[slot] = 0;
    } else {
        GSO *g = reinterpret_cast<GSO *>(value);
        prog->borrowed[slot] = (g->flags & GSO_PINNED) ? 1 : 0;
        g->flags |= GSO_PINNED;
        prog->str[slot] = value;
    }
    prog->nstr = slot + 1;
    *index = slot;
    return 0;
}

int expr_str_literal_text(ExprProgram *prog, char *text, bool release_text, int *index) {
    StrValue *v = nullptr;
    if (text != nullptr) {
        const size_t len = std::strlen(text) + 1;
        v = strtemp_from_text(STRVAL_KIND_TEXT, static_cast<int32_t>(len), text);
        if (release_text) scratch_release(text);
        if (v == nullptr) {
            out_class = OUT_ERROR;
            return error(950);
        }
    }
    return expr_add_str_literal(prog, v, index);
}
