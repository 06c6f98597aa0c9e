#include "engine/interp/macro_cmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/pool.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/builtin_cmds.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/number_text.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/scope_guard.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/str_value.h"
#include "engine/matrix/stored_results.h"
#include "engine/output/number_format.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"
#include "engine/system/utf8.h"

namespace {

// Steps since the last Break poll.
int poll_count = 0;

// A listed key narrower than this keeps its value on the same line, which
// then starts one column further on; wider keys put it on the next line.
constexpr int LIST_KEY_COLUMNS = 15;
// Under older versions a number defined by "= exp" gets fewer digits.
constexpr int16_t WIDE_NUMBER_VERSION = 220;
// Globals the S_* pattern of macro drop leaves alone.
constexpr const char *protected_globals[] = {
    "S_ADO", "S_FLAVOR", "S_OS", "S_OSDTL", "S_MACH", "S_level",
    "S_MODE", "S_KTB", "S_SHELL", "S_XSHELL", "S_XSHELL2", "S_CONSOLE",
};

bool is_protected_global(const char *key)
{
    for (const char *p : protected_globals)
        if (std::strcmp(key, p) == 0)
            return true;
    return false;
}

// One poll step of a long command, as the tokenizer counts them.
void poll_step()
{
    break_poll(&poll_count);
}

// Empties or stores the target; an empty value drops a stored result.
int store_target(int target, const char *key, const char *value, int stamp)
{
    switch (target) {
    case MACRO_TARGET_RETURN:
        return return_set_macro(key, value, stamp) ? error(950) : 0;
    case MACRO_TARGET_ERETURN:
        return eresult_put_macro(key, value, stamp) ? error(950) : 0;
    case MACRO_TARGET_SRETURN:
        return sresult_set_macro(key, value) ? error(950) : 0;
    case MACRO_TARGET_KEY:
    case MACRO_TARGET_LOCAL:
    case MACRO_TARGET_GLOBAL:
        return macro_set(key, value);
    case MACRO_TARGET_CALLER:
        return macro_set_caller(key, value ? value : "");
    default:
        return error(198);
    }
}

// The text after the name: blanks trimmed, one outer pair of simple or
// compound quotes removed. 0 or 198 (a quote that does not close).
int plain_value(const char *rest, char *out)
{
    const char *a = rest;
    while (*a == ' ')
        ++a;
    const char *z = a + std::strlen(a);
    while (z > a && z[-1] == ' ')
        --z;
    size_t len = static_cast<size_t>(z - a);
    if (a[0] == '"') {
        if (len < 2 || z[-1] != '"')
            return error(198);
        ++a;
        len -= 2;
    } else if (a[0] == '`' && a[1] == '"') {
        if (len <= 2 || z[-2] != '"' || z[-1] != '\'')
            return error(198);
        // `"' shares its double quote with "' when the value is that short.
        a += 2;
        len = len > 4 ? len - 4 : 0;
    }
    size_t max = static_cast<size_t>(line_max);
    // A value that does not fit a macro is cut two short of the limit.
    if (len >= max)
        len = max - 2;
    std::memcpy(out, a, len);
    out[len] = '\0';
    return 0;
}

// The text a numeric "= exp" stores for x, cut to a macro's length, with
// the decimal point as a period (out needs FMT_RESULT_MAX + 1 bytes at
// most); digits, when given, gets the text when it is plain digits.
void number_text(double x, char *out, DefinedDigits *digits)
{
    char buf[FMT_RESULT_MAX + 1];
    const char *a = buf;
    size_t n = static_cast<size_t>(
        format_general_integer(buf, version_in_force < WIDE_NUMBER_VERSION ? 10 : 18, x));
    if (n == 0) {
        const uint8_t saved_dp = dp_comma;
        dp_comma = 0;
        format_number_to(buf, version_in_force < WIDE_NUMBER_VERSION ? "%10.0g" : "%18.0g", x);
        dp_comma = saved_dp;
        while (*a == ' ')
            ++a;
        n = std::strcspn(a, " ");
    } else if (digits && buf[0] != '-' && n <= static_cast<size_t>(DEFINED_DIGITS_MAX) &&
               static_cast<size_t>(line_max) > n) {
        // A fixed-size copy (buf is far longer); the bytes after the
        // terminator are never read.
        static_assert(sizeof buf >= sizeof digits->text);
        std::memcpy(digits->text, buf, sizeof digits->text);
        digits->len = static_cast<int>(n);
        digits->value = x == 0 ? 0.0 : x;
    }
    if (line_max > 0) {
        n = std::min(n, static_cast<size_t>(line_max - 1));
        std::memcpy(out, a, n);
        out[n] = '\0';
    }
}

// Stores a local's new value: with the stored text found by the caller's
// look-up when given; a failure forgets the digits.
int store_local(const char *key, const char *const *found, const char *value,
                DefinedDigits *digits)
{
    int rc = found ? macro_set_found(key, *found, value,
                                     digits && digits->len > 0 ? digits->len : -1)
                   : store_target(MACRO_TARGET_LOCAL, key, value, -1);
    if (rc != 0 && digits)
        digits->len = 0;
    return rc;
}

// "= exp [in range]": the value at the first observation of the range.
// shape, when given, is the expression cache's look-up of the text as the
// caller kept it.
int expression_value(char *out, ExprShape *shape = nullptr, DefinedDigits *digits = nullptr)
{
    out[0] = '\0';
    if (digits)
        digits->len = 0;
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->exp_spec = CLAUSE_REQUIRED;
    rec->exp_mode = EXPR_NUM_OR_STR;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_OPTIONAL;
    int rc = shape != nullptr ? parse_exp_only_shaped(&cmd_tok, rec, shape)
                              : parse_exp_only(&cmd_tok, rec);
    if (rc == PARSE_EXP_NOT_TAKEN)
        rc = parse_std_syntax(&cmd_tok, rec);
    if (rc != 0)
        return rc;
    int32_t obs = rec->has_in ? rec->in_first : 1;
    ExprProgram *prog = rec->wepgm;

    uint8_t saved_dp = dp_comma;
    dp_comma = 0;
    if (prog->result_type == EXPR_RESULT_STRING) {
        StrValue *v = nullptr;
        rc = expr_eval_value(prog, obs, &v);
        if (rc == 0) {
            int32_t n = std::min(strval_len(v), line_max - 1);
            const unsigned char *data = strval_data(v);
            if (n > 0 && data)
                std::memcpy(out, data, static_cast<size_t>(n));
            out[n > 0 ? n : 0] = '\0';
        } else {
            rc = expr_report_failure(rc);
        }
        strtemp_free(v);
    } else {
        double x = 0;
        if (expr_eval_double_once(rec, prog, obs, &x) == EXPR_RC_BAD_CODE) {
            dp_comma = saved_dp;
            return expr_report_failure(EXPR_RC_BAD_CODE);
        }
        number_text(x, out, digits);
    }
    dp_comma = saved_dp;
    return rc;
}

}  // namespace

int macro_define(int target, int stamp)
{
    char *value = scratch_line_alloc();
    if (!value)
        return 9710;
    auto release = on_scope_exit([value] { scratch_release(value); });

    std::string name = tok_get(&cmd_tok, tok_delims);
    if (name.empty())
        return error(198);

    int sign = 0;
    if (name == "+" || name == "-") {
        if (tok_get(&cmd_tok, tok_delims) != name)
            return error(198);
        sign = name[0];
        name = tok_get(&cmd_tok, tok_delims);
    }

    std::string key;
    if (target == MACRO_TARGET_LOCAL || target == MACRO_TARGET_CALLER) {
        key = "_" + name.substr(0, TOK_MAX_CHARS);
    } else {
        if (target == MACRO_TARGET_GLOBAL && name[0] == '_')
            return error(198);
        key = name;
    }
    if (int rc = name_check(key.c_str(), true))
        return rc;

    if (sign) {
        if (*tok_peek_nonblank(&cmd_tok) != '\0' || target != MACRO_TARGET_LOCAL)
            return error(198);
        return macro_incr(key.c_str(), sign, nullptr, 0);
    }

    const char *rest = tok_rest(&cmd_tok);
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (*t == '\0')
        return store_target(target, key.c_str(), "", stamp);

    int rc = 0;
    if (std::strcmp(t, "=") == 0) {
        tok_unget(&cmd_tok);
        rc = expression_value(value);
    } else if (std::strcmp(t, ":") == 0) {
        rc = ext_macro_fn(value);
    } else {
        rc = plain_value(rest, value);
    }
    if (rc != 0)
        return rc;
    return store_target(target, key.c_str(), value, stamp);
}

int macro_define_local_shaped(const char *key, const char *const *found, ExprShape *shape,
                              DefinedDigits *digits)
{
    if (digits)
        digits->len = 0;
    char *value = scratch_line_alloc();
    if (!value)
        return 9710;
    auto release = on_scope_exit([value] { scratch_release(value); });
    // A failing expression leaves no digits.
    const int rc = expression_value(value, shape, digits);
    return rc != 0 ? rc : store_local(key, found, value, digits);
}

int macro_define_local_number(const char *key, const char *const *found, double x,
                              DefinedDigits *digits)
{
    if (digits)
        digits->len = 0;
    // A number's text is never longer than its formatting buffer.
    char value[FMT_RESULT_MAX + 1];
    value[0] = '\0';
    number_text(x, value, digits);
    return store_local(key, found, value, digits);
}

int macro_shift_cmd()
{
    int count = 1;
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (*t != '\0') {
        if (text_to_int(t, &count) != 0 || count < 0)
            return error(198);
        if (int rc = tok_expect_char(&cmd_tok, 0))
            return rc;
    }
    auto kind = static_cast<PoolObjectType>(local_macro_level);
    for (int i = 0; i < count; ++i) {
        poll_step();
        if (out_break)
            return out_break;
        macro_drop("_1");
        for (int n = 2;; ++n) {
            char key[24], lower[24];
            std::snprintf(key, sizeof key, "_%d", n);
            void *p = pool_find(key, kind);
            if (!p)
                break;
            std::snprintf(lower, sizeof lower, "_%d", n - 1);
            pool_rename(p, lower);
        }
    }
    return 0;
}

int macro_drop_cmd()
{
    std::vector<std::string> tokens;
    for (;;) {
        const char *t = tok_get(&cmd_tok, " ");
        if (*t == '\0')
            break;
        tokens.emplace_back(t);
    }
    if (tokens.empty())
        return error(198);

    for (const std::string &t : tokens) {
        std::string name = t;
        if (!name.empty() && name.back() == '*')
            name.pop_back();
        if (int rc = name_check(name.c_str(), true))
            return rc;
    }

    for (const std::string &t : tokens) {
        bool pattern = t.back() == '*';
        bool all = t == "_all";
        if (!pattern && !all) {
            macro_drop(t.c_str());
            continue;
        }
        std::string prefix = pattern ? t.substr(0, t.size() - 1) : std::string();
        bool system_pattern = t == "S_*";
        // Keys first: dropping while walking would lose the walk's place.
        std::vector<std::string> doomed;
        char key[POOL_NAME_SIZE];
        for (const void *p = macro_next(nullptr, key); p; p = macro_next(p, key)) {
            bool hit;
            if (all)
                hit = std::strncmp(key, "S_", 2) != 0;
            else
                hit = std::strncmp(key, prefix.c_str(), prefix.size()) == 0 &&
                      !(system_pattern && is_protected_global(key));
            if (hit)
                doomed.emplace_back(key);
        }
        for (const std::string &k : doomed)
            macro_drop(k.c_str());
    }
    return out_break;
}

namespace {

int list_one(const char *key, char *block)
{
    out_class = OUT_TEXT;
    out_tagl("{p 0 16}\n");
    out_text(key);
    int width = utf8_display_width(key, -1);
    if (width <= 0)
        width = static_cast<int>(std::strlen(key));
    if (width < LIST_KEY_COLUMNS) {
        char pad[32];
        std::snprintf(pad, sizeof pad, ":{space %d}", LIST_KEY_COLUMNS - width);
        out_tagl(pad);
    } else {
        out_tagl(":{break}\n");
    }
    out_class = OUT_RESULT;
    out_text(macro_get_copy(key, block));
    out_newline();
    return out_tagl("{p_end}\n");
}

}  // namespace

int macro_list_cmd()
{
    std::vector<std::string> keys;
    bool every = false;
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (std::strcmp(t, "_all") == 0) {
        if (*tok_get(&cmd_tok, tok_delims) != '\0')
            return error(198);
        every = true;
    } else if (*t == '\0') {
        every = true;
    } else {
        while (*t != '\0') {
            keys.emplace_back(t);
            t = tok_get(&cmd_tok, tok_delims);
        }
        for (const std::string &k : keys) {
            if (int rc = name_check(k.c_str(), true))
                return rc;
            if (!macro_get(k.c_str(), nullptr))
                return err_macro_not_found(k.c_str());
        }
    }
    if (every) {
        char key[POOL_NAME_SIZE];
        for (const void *p = macro_next(nullptr, key); p; p = macro_next(p, key))
            keys.emplace_back(key);
    }

    char *block = scratch_line_alloc();
    if (!block)
        return 9710;
    int rc = 0;
    for (const std::string &k : keys) {
        rc = list_one(k.c_str(), block);
        if (rc)
            break;
    }
    scratch_release(block);
    return rc;
}

int macro_cmd(int)
{
    const char *word = tok_get(&cmd_tok, tok_delims);
    if (abbrev_match(word, "define", 2))
        return macro_define(MACRO_TARGET_KEY, -1);
    if (abbrev_match(word, "dir", 2) || abbrev_match(word, "list", 1))
        return macro_list_cmd();
    if (abbrev_match(word, "drop", 4))
        return macro_drop_cmd();
    if (abbrev_match(word, "shift", 1))
        return macro_shift_cmd();
    return error(198);
}
