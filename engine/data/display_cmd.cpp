#include "engine/data/display_cmd.h"

#include <cstring>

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

int show_expression()
{
    char *value = scratch_line_alloc();
    if (!value)
        return 9710;
    int rc = macro_exp_text(&cmd_tok, value);
    if (rc == 0)
        out_text(value);
    scratch_release(value);
    return rc;
}

}  // namespace

int display_cmd(int)
{
    for (;;) {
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
        } else if (std::strcmp(t, "as") == 0) {
            rc = set_style(tok_get(&cmd_tok, tok_delims));
        } else {
            tok_unget(&cmd_tok);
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
