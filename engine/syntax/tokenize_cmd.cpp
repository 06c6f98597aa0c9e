#include "engine/syntax/tokenize_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/pool.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/options.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/clause_engine.h"
#include "engine/syntax/parse_cmd.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

bool is_positional_key(const char *key) {
    if (key[0] != '_' || key[1] < '1' || key[1] > '9') return false;
    for (const char *p = key + 2; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

}  // namespace

void positional_locals_drop() {
    std::vector<std::string> doomed;
    char name[POOL_NAME_SIZE];
    for (void *p = pool_next(nullptr, name, local_macro_level, nullptr); p != nullptr;
         p = pool_next(p, name, local_macro_level, nullptr))
        if (is_positional_key(name)) doomed.emplace_back(name);
    for (const std::string &key : doomed) macro_drop(key.c_str());
}

int positional_locals_split(const char *text, const char *delims) {
    positional_locals_drop();
    char *buf = scratch_line_alloc();
    if (buf == nullptr) return 9710;
    std::string copy(text);
    Tokenizer tok;
    tok_init(&tok, copy.data());
    int rc = 0;
    for (int n = 1;; ++n) {
        tok_get_bound(&tok, buf, delims, false, false);
        if (buf[0] == 0) break;
        // A quoted token keeps only its opening quote.
        const char *value = buf[0] == '"' ? buf + 1 : buf;
        char key[RESULT_KEY_SIZE];
        char number[16];
        std::snprintf(number, sizeof number, "%d", n);
        result_macro_key(key, number);
        if (value[0] != 0 && macro_set(key, value) != 0) {
            rc = 950;
            break;
        }
    }
    scratch_release(buf);
    return rc;
}

int quoted_argument(char *rest, char **text, char **after) {
    while (*rest == ' ' || *rest == '\t') ++rest;
    *text = nullptr;
    *after = rest;
    if (rest[0] == '`' && rest[1] == '"') {
        int depth = 0;
        char *end = skip_compound_quoted(rest, &depth);
        if (depth > 0) return error(198);
        end[-2] = 0;  // the closing "'
        *text = rest + 2;
        *after = end;
    } else if (rest[0] == '"') {
        char *close = std::strchr(rest + 1, '"');
        if (close == nullptr) return error(198);
        *close = 0;
        *text = rest + 1;
        *after = close + 1;
    }
    return 0;
}

int parse_chars_option(char *after, char *chars) {
    tok_init(&cmd_tok, after);
    cmd_parse.varlist_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.if_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.in_spec = CLAUSE_NOT_ALLOWED;
    cmd_parse.options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, &cmd_parse)) return rc;
    opt_words(&cmd_tok, &cmd_parse, "parse", 1, chars, PARSE_CHARS_SIZE, PARSE_CHARS_SIZE);
    return opt_check_leftover(&cmd_tok, &cmd_parse);
}

int tokenize_cmd(int) {
    char *rest = tok_rest(&cmd_tok);
    char *text = nullptr;
    char *after = nullptr;
    if (int rc = quoted_argument(rest, &text, &after)) return rc;
    std::string plain;
    if (text == nullptr) {
        // A plain text cannot hold a comma: the options start there.
        char *comma = std::strchr(after, ',');
        char *end = comma != nullptr ? comma : after + std::strlen(after);
        plain.assign(after, end);
        after = end;
    }
    char chars[PARSE_CHARS_SIZE];
    if (int rc = parse_chars_option(after, chars)) return rc;
    if (chars[0] == 0) std::snprintf(chars, sizeof chars, " ");
    return positional_locals_split(text != nullptr ? text : plain.c_str(), chars);
}
