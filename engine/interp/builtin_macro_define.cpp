#include "engine/interp/builtin_cmds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/macro_subst.h"
#include "engine/interp/names.h"
#include "engine/interp/tokenizer.h"
#include "engine/system/settings.h"

namespace {

constexpr int SCOPE_LOCAL = 1;
constexpr int SCOPE_GLOBAL = 2;
constexpr int SCOPE_CALLER = 7;

int store(int scope, const char *key, const char *value)
{
    if (scope == SCOPE_CALLER)
        return macro_set_caller(key, value);
    return macro_set(key, value);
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
        // `"' shares its double quote between the opening and closing pair.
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

}  // namespace

int macro_define_cmd(int scope)
{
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
    if (scope == SCOPE_GLOBAL) {
        if (name[0] == '_')
            return error(198);
        key = name;
    } else {
        key = "_" + name.substr(0, TOK_MAX_CHARS);
    }
    if (int rc = name_check(key.c_str(), true))
        return rc;

    if (sign) {
        if (*tok_peek_nonblank(&cmd_tok) != '\0' || scope != SCOPE_LOCAL)
            return error(198);
        return macro_incr(key.c_str(), sign, nullptr, 0);
    }

    const char *rest = tok_rest(&cmd_tok);
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (*t == '\0')
        return store(scope, key.c_str(), "");

    char *value = scratch_line_alloc();
    if (!value)
        return 9710;
    int rc = 0;
    if (std::strcmp(t, "=") == 0) {
        // Until the expression compiler is built it reports that and fails.
        rc = macro_exp_text(&cmd_tok, value);
    } else if (std::strcmp(t, ":") == 0) {
        rc = ext_macro_fn(value);
    } else {
        rc = plain_value(rest, value);
    }
    if (rc == 0)
        rc = store(scope, key.c_str(), value);
    scratch_release(value);
    return rc;
}
