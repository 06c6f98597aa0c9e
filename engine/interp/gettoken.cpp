#include "engine/interp/gettoken.h"

#include <cstring>
#include <string>

#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_store.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

// Longest match() name read, in bytes.
constexpr int MATCH_NAME_MAX = 127;

// The text cmd_tok reads after gettoken: a program may still read the
// tokenizer after the command, so the copy must outlive it (until the next
// gettoken replaces it, by which time cmd_tok reads a new line).
std::string source_copy;

// "name", "(local) name" or "(global) name" into a macro key.
int read_emname(std::string *key)
{
    bool global = false;
    std::string t = tok_get(&cmd_tok, tok_delims);
    if (t == "(") {
        t = tok_get(&cmd_tok, tok_delims);
        if (t == "global")
            global = true;
        else if (t != "local")
            return error(198);
        if (std::strcmp(tok_get(&cmd_tok, tok_delims), ")") != 0)
            return error(198);
        t = tok_get(&cmd_tok, tok_delims);
    }
    if (t.empty())
        return error(198);
    *key = global ? t : "_" + t;
    return name_check(key->c_str(), true);
}

struct GettokenOptions {
    char parse[TOK_BUF_SIZE] = {};
    bool quotes = false;
    bool bind = false;
    bool bindcurly = false;
    char match_key[LOCAL_KEY_SIZE] = {};
    char qed_key[LOCAL_KEY_SIZE] = {};
};

int read_options(GettokenOptions *o)
{
    const char *t = tok_get(&cmd_tok, tok_delims);
    if (*t == '\0')
        return 0;
    if (std::strcmp(t, ",") != 0)
        return err_not_allowed(t);
    tok_unget(&cmd_tok);

    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec))
        return rc;

    opt_words(&cmd_tok, rec, "parse", 1, o->parse, TOK_BUF_SIZE, 1);
    o->quotes = opt_switch(&cmd_tok, rec, "quotes", 1, 0) != 0;
    char name[MATCH_NAME_MAX + 1];
    opt_text(&cmd_tok, rec, "match", 1, name, sizeof name);
    if (name[0] != '\0')
        if (int rc = local_macro_key(o->match_key, name))
            return rc;
    o->bindcurly = opt_switch(&cmd_tok, rec, "bindcurly", 9, 0) != 0;
    bool bind = opt_switch(&cmd_tok, rec, "bind", 4, 0) != 0;
    o->bind = bind || o->bindcurly;
    opt_text(&cmd_tok, rec, "qed", 3, name, sizeof name);
    if (name[0] != '\0')
        if (int rc = local_macro_key(o->qed_key, name))
            return rc;
    return opt_check_leftover(&cmd_tok, rec);
}

// From just after the first "(" of text: the matching ")" (quoted strings
// skipped, ( and [ nest, ) and ] close), or null when unbalanced or closed
// by a "]".
const char *matching_paren(const char *p)
{
    int depth = 1;
    for (; *p; ++p) {
        if (*p == '"') {
            bool open = false;
            p = skip_dquoted(p, &open) - 1;
            if (open)
                return nullptr;
        } else if (p[0] == '`' && p[1] == '"') {
            int left = 0;
            p = skip_compound_quoted(p, &left) - 1;
            if (left > 0)
                return nullptr;
        } else if (*p == '(' || *p == '[') {
            ++depth;
        } else if (*p == ')' || *p == ']') {
            if (--depth == 0)
                return *p == ')' ? p : nullptr;
        }
    }
    return nullptr;
}

void set_qed(const GettokenOptions &o, const char *flag)
{
    if (o.qed_key[0])
        macro_set(o.qed_key, flag);
}

}  // namespace

int gettoken_cmd(int)
{
    std::string key1, key2, source_key;
    if (int rc = read_emname(&key1))
        return rc;
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), ":") != 0) {
        tok_unget(&cmd_tok);
        if (int rc = read_emname(&key2))
            return rc;
        if (std::strcmp(tok_get(&cmd_tok, tok_delims), ":") != 0)
            return error(198);
    }
    if (int rc = read_emname(&source_key))
        return rc;
    GettokenOptions opts;
    if (int rc = read_options(&opts))
        return rc;

    char *token = scratch_line_alloc();
    if (!token)
        return 9710;
    struct Release {
        char *block;
        ~Release() { scratch_release(block); }
    } release{token};

    const char *value = macro_value(source_key.c_str());
    source_copy.assign(value ? value : "");
    if (source_copy.size() >= static_cast<size_t>(line_max))
        source_copy.resize(static_cast<size_t>(line_max) - 1);
    tok_init(&cmd_tok, source_copy.c_str());
    const char *delims = opts.parse[0] ? opts.parse : " ";
    tok_get_bound(&cmd_tok, token, delims, opts.bind, opts.bindcurly);

    if (opts.match_key[0] && token[0] == '(') {
        const char *open = std::strchr(source_copy.c_str(), '(');
        const char *close = open ? matching_paren(open + 1) : nullptr;
        if (!close) {
            macro_drop(key1.c_str());
            set_qed(opts, "0");
            out_class = OUT_ERROR;
            out_text("parentheses unbalanced");
            out_newline();
            return 132;
        }
        std::string inside(open + 1, close);
        int rc = macro_set(key1.c_str(), inside.c_str());
        if (rc == 0 && !key2.empty())
            rc = macro_set(key2.c_str(), close + 1);
        if (rc == 0)
            rc = macro_set(opts.match_key, "(");
        if (rc != 0)
            macro_drop(opts.match_key);
        set_qed(opts, "0");
        return rc;
    }

    if (opts.match_key[0])
        macro_drop(opts.match_key);
    const char *flag = "0";
    int rc;
    // The tokenizer hands back both kinds of quoted strings as the opening
    // double quote and the content.
    if (token[0] == '"') {
        flag = "1";
        rc = opts.quotes ? macro_set_quoted(key1.c_str(), token + 1)
                         : macro_set(key1.c_str(), token + 1);
    } else {
        rc = macro_set(key1.c_str(), token);
    }
    if (rc == 0 && !key2.empty())
        rc = macro_set(key2.c_str(), tok_rest(&cmd_tok));
    set_qed(opts, flag);
    return rc;
}
