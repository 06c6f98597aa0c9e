#include "engine/data/display_cmd.h"

#include <cstring>

#include "engine/data/dsa_store.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/str_value.h"
#include "engine/output/number_format.h"
#include "engine/output/text_ops.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/macro_subst.h"
#include "engine/interp/number_helpers.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"

namespace {

// The most blanks or new lines one directive writes.
constexpr int DISPLAY_REPEAT_MAX = 2045;

// "(#)" after a directive: the count, 1 when absent. 0 or 198.
int paren_count(int *count)
{
    *count = 1;
    if (tok_peek_char(&cmd_tok) != '(')
        return 0;
    tok_get(&cmd_tok, tok_delims);
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (text_to_int(t, count) != 0 || *count < 0 || *count > DISPLAY_REPEAT_MAX)
        return error(198);
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), ")") != 0)
        return error(198);
    return 0;
}

int set_style(const char *word)
{
    if (abbrev_match(word, "text", 3) || abbrev_match(word, "txt", 3))
        out_class = OUT_TEXT;
    else if (abbrev_match(word, "result", 3))
        out_class = OUT_RESULT;
    else if (abbrev_match(word, "error", 3))
        out_class = OUT_ERROR;
    else if (abbrev_match(word, "input", 3))
        out_class = OUT_INPUT;
    else
        return error(198);
    return 0;
}

// Numbers take the default display format, trimmed of its blanks; both
// kinds are evaluated at observation 1.
int show_expression()
{
    ExprProgram prog;
    expr_prog_clear(&prog);
    int rc = expr_compile(&cmd_tok, &prog, EXPR_NUM_OR_STR, false, false, nullptr, 0);
    if (rc != 0)
        return rc;
    cmd_parse.in_first = obs_range_first = 1;
    cmd_parse.in_last = obs_range_last = cur_N;
    if (prog.result_type == EXPR_RESULT_STRING) {
        StrValue *v = nullptr;
        if (int erc = expr_eval_value(&prog, 1, &v)) {
            strtemp_free(v);
            expr_prog_destroy(&prog);
            return error(erc);
        }
        // Binary values are shown with their NULs as \0.
        if (strval_kind(v) == STRVAL_KIND_BINARY) {
            StrValue *shown = nullptr;
            str_display_copy(&shown, v, 2147483644, 0, 0);
            strtemp_free(v);
            v = shown;
        }
        char *text = scratch_line_alloc();
        if (text) {
            strval_copy_to_buffer(v, text, line_max);
            out_text(text);
            scratch_release(text);
        } else {
            rc = 9710;
        }
        strtemp_free(v);
    } else {
        // A failed evaluation shows "."; a program the evaluator cannot
        // run is an error, never a silent ".".
        double x = 0;
        if (expr_eval_double_fast(&cmd_parse, &prog, 1, &x) == EXPR_RC_BAD_CODE) {
            expr_prog_destroy(&prog);
            return error(EXPR_RC_BAD_CODE);
        }
        char buf[FMT_RESULT_MAX + 1];
        format_number_to(buf, "%10.0g", x);
        out_text(trim_blanks(buf));
    }
    expr_prog_destroy(&prog);
    return rc;
}

// "," writes one blank; ",," writes nothing.
void separator()
{
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), ",") != 0) {
        tok_unget(&cmd_tok);
        out_text(" ");
    }
}

}  // namespace

int display_cmd(int)
{
    for (;;) {
        // An expression is compiled from where its first token began.
        char *item_start = cmd_tok.c_ptr;
        const char *t = tok_get(&cmd_tok, tok_delims);
        if (*t == '\0')
            break;
        int rc = 0;
        int n = 0;
        if (t[0] == '"') {
            out_text(t + 1);
        } else if (abbrev_match(t, "_newline", 2)) {
            rc = paren_count(&n);
            for (int i = 0; rc == 0 && i < n; ++i)
                out_newline();
        } else if (abbrev_match(t, "_skip", 2)) {
            rc = paren_count(&n);
            if (rc == 0)
                out_spaces(n);
        } else if (std::strcmp(t, ",") == 0) {
            separator();
        } else if (std::strcmp(t, "=") == 0) {
            // "display = exp" is display exp.
        } else if (std::strcmp(t, "as") == 0) {
            rc = set_style(tok_get(&cmd_tok, tok_delims));
        } else {
            tok_init(&cmd_tok, item_start);
            rc = show_expression();
        }
        if (rc != 0)
            return rc;
        if (out_break)
            return out_break;
    }
    out_newline();
    return out_break;
}
