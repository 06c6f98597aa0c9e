#include "engine/interp/builtin_cmds.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/data/ds_changes.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

namespace {
int option_not_allowed(const char *word)
{
    out_class = OUT_ERROR;
    out_apply_class();
    out_tagl("option ");
    out_tagl("{bf:");
    out_text(word);
    out_tagl("} ");
    out_tagl("not allowed\n");
    return 198;
}
// The value of exit's expression truncated to an integer: a plain integer
// is read as it is, anything else goes through the expression compiler.
int exit_value(const std::string &text, int *out)
{
    if (text_to_int(text.c_str(), out) == 0)
        return 0;
    std::string copy = text;
    Tokenizer t;
    tok_init(&t, copy.data());
    ExprProgram prog;
    expr_prog_clear(&prog);
    if (int rc = expr_compile(&t, &prog, EXPR_NUMERIC, false, false, nullptr, 0))
        return rc;
    int rc = 0;
    if (*tok_get(&t, tok_delims))
        rc = error(198);
    double x = expr_eval_double(&cmd_parse, &prog);
    expr_prog_destroy(&prog);
    if (rc)
        return rc;
    if (num_is_missing(x))
        return error(198);
    *out = static_cast<int>(std::trunc(x));
    return 0;
}

}  // namespace

// exit [[=]exp] [, clear KELVO noprefs]: a non-zero value is returned as the
// code; otherwise the running level (or, at the keyboard, the program) ends.
int exit_cmd(int)
{
    bool outermost = !input_file && !in_program;
    int code = 0;

    tok_skip_blanks(&cmd_tok);
    if (tok_peek_char(&cmd_tok) == '=')
        tok_skip_char(&cmd_tok, '=');
    // The expression runs up to a comma outside quotes and parentheses.
    const char *start = tok_peek_nonblank(&cmd_tok);
    const char *p = start;
    int depth = 0;
    while (*p && !(*p == ',' && depth == 0)) {
        if (*p == '"') {
            bool open = false;
            p = skip_dquoted(p, &open);
            continue;
        }
        if (*p == '(')
            ++depth;
        else if (*p == ')' && depth > 0)
            --depth;
        ++p;
    }
    std::string value(start, static_cast<size_t>(p - start));
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    if (!value.empty()) {
        if (int rc = exit_value(value, &code))
            return rc;
    }
    Tokenizer rest;
    std::string tail = p;
    tok_init(&rest, tail.data());
    const char *t = tok_get(&rest, tok_delims);

    bool clear = false;
    bool kelvo = false;
    if (std::strcmp(t, ",") == 0) {
        for (t = tok_get(&rest, tok_delims); *t; t = tok_get(&rest, tok_delims)) {
            if (abbrev_match(t, "clear", 5))
                clear = true;
            else if (abbrev_match(t, "KELVO", 5))
                kelvo = true;
            else if ((outermost || kelvo) &&
                     (abbrev_match(t, "prefs", 4) || abbrev_match(t, "noprefs", 6)))
                continue;
            else
                return option_not_allowed(t);
        }
    } else if (*t) {
        return error(198);
    }

    if ((outermost || kelvo) && ds_changed && !clear)
        return error(4);
    if (code != 0)
        return code;
    exit_requested = 1;
    if (kelvo)
        exit_system = 1;
    return 0;
}
