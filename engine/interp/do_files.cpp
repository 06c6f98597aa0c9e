#include "engine/interp/do_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/pool.h"
#include "engine/data/storage_type.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/errors.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"

ClassReturn class_return;

namespace {

constexpr const char *CRET_NAME = "cret";
constexpr PoolObjectType POOL_CLASS_RETURN = 39;
// A string expression's value holds at most this many bytes.
constexpr int CRET_STRING_MAX = ST_STR_MAX;

char *stored_text()
{
    return static_cast<char *>(pool_find(CRET_NAME, POOL_CLASS_RETURN));
}

void release_value()
{
    if (class_return.state == CRET_TEXT)
        pool_free(stored_text());
    // Counted references are released through the class system, which keeps
    // no nodes yet.
    class_return.state = CRET_NONE;
    class_return.node = nullptr;
    class_return.number = 0;
}

// The value after class exit when it is neither a member reference nor a
// brace reference: a quoted text standing alone, else an expression.
int cret_parse_value(char *text)
{
    const size_t len = std::strlen(text);
    if (text[0] == '"' || (text[0] == '`' && text[1] == '"')) {
        const char *end = nullptr;
        const char *begin = nullptr;
        if (text[0] == '"') {
            bool unterminated = false;
            end = skip_dquoted(text, &unterminated);
            if (unterminated)
                return err_quotes_unbalanced();
            begin = text + 1;
            end = end - 1;
        } else {
            int depth = 0;
            end = skip_compound_quoted(text, &depth);
            if (depth > 0)
                return err_quotes_unbalanced();
            begin = text + 2;
            end = end - 2;
        }
        const char *after = end + (text[0] == '"' ? 1 : 2);
        while (*after == ' ')
            ++after;
        if (*after == '\0')
            return cret_set_text(begin, end) ? 950 : 0;
    }

    std::string line = "=" + std::string(text, len);
    std::string copy = line;
    Tokenizer tok;
    tok_init(&tok, copy.data());
    tok_get(&tok, tok_delims);  // the "="
    ExprProgram prog;
    expr_prog_clear(&prog);
    if (int rc = expr_compile(&tok, &prog, EXPR_NUM_OR_STR, false, false, nullptr, 0))
        return rc;
    int rc = 0;
    if (prog.result_type == EXPR_RESULT_STRING) {
        char value[CRET_STRING_MAX + 1];
        expr_eval_string(&prog, value);
        rc = cret_set_text(value, value + std::strlen(value)) ? 950 : 0;
    } else {
        cret_set_number(expr_eval_double(&cmd_parse, &prog));
    }
    expr_prog_destroy(&prog);
    return rc;
}

}  // namespace

int do_cmd(int mode)
{
    return level_run(mode, false);
}

int class_exit_cmd(int)
{
    if (!in_program || !in_class_program) {
        out_error("command -class exit- can only be used in a class program\n");
        return 198;
    }
    release_value();
    char *rest = tok_peek_nonblank(&cmd_tok);
    if (*rest) {
        if (rest[0] == '.' && !(rest[1] >= '0' && rest[1] <= '9')) {
            // Member references need the class system.
            return error(4050);
        }
        if (rest[0] == '{')
            return error(4050);
        if (int rc = cret_parse_value(rest))
            return rc;
    }
    exit_requested = 1;
    return 0;
}

void cret_set_number(double x)
{
    release_value();
    class_return.state = CRET_NUMBER;
    class_return.number = x;
}

int cret_set_text(const char *begin, const char *end)
{
    if (end < begin)
        end = begin;
    const size_t n = static_cast<size_t>(end - begin);
    if (class_return.state == CRET_TEXT) {
        char *stored = stored_text();
        if (stored && stored >= begin && stored < end) {
            // The new text is cut from the stored one.
            if (stored == begin && n + 1 == static_cast<size_t>(pool_entry(stored)->capacity)) {
                stored[n] = '\0';
                return 0;
            }
            return 1;
        }
    }
    std::string copy(begin, n);  // the text may lie in the entry freed next
    release_value();
    void *p = pool_create_from(CRET_NAME, POOL_CLASS_RETURN, static_cast<int32_t>(n + 1),
                               copy.c_str(), static_cast<int32_t>(n + 1));
    if (!p)
        return 1;
    class_return.state = CRET_TEXT;
    return 0;
}

void cret_set_node(void *node)
{
    release_value();
    if (!node)
        return;
    class_return.state = CRET_NODE;
    class_return.node = node;
}

void cret_clear()
{
    release_value();
}

void *cret_get_node()
{
    return class_return.state == CRET_NODE ? class_return.node : nullptr;
}

double cret_get_number()
{
    if (class_return.state == CRET_NUMBER)
        return class_return.number;
    return system_missing;
}

const char *cret_get_text()
{
    static char number_text[FMT_RESULT_MAX + 1];
    switch (class_return.state) {
    case CRET_NUMBER: {
        const uint8_t saved_dp = dp_comma;
        dp_comma = 0;
        format_number_to(number_text, "%18.0g", class_return.number);
        dp_comma = saved_dp;
        return skip_blanks(number_text);
    }
    case CRET_TEXT: {
        const char *s = stored_text();
        return s ? s : "";
    }
    default:
        return "";
    }
}
