#include "engine/matrix/scalars.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/data/names_or_all.h"
#include "engine/data/pool.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/expr/str_value.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/output/number_output.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

constexpr int VERSION_STRING_SCALARS = 820;
constexpr int SCALAR_NAME_SHOWN = 128;

// A new scalar takes the name from a plain matrix.
void drop_plain_matrix(const char *name) {
    if (void *p = pool_find(name, MATNS_PLAIN)) pool_free(p);
    stripe_drop(name, 10);
    stripe_drop(name, 11);
}

int not_found(const char *name, bool report) {
    if (!report) return 111;
    char buf[160];
    std::snprintf(buf, sizeof buf, "scalar %.*s", SCALAR_NAME_SHOWN, name);
    return err_not_found(buf);
}

int scalar_define(bool word_read, const char *first) {
    std::string name;
    if (word_read) name = tok_get(&cmd_tok, tok_delims);
    else name = first;
    if (name.empty()) return error(198);
    if (int rc = name_check(name.c_str(), true)) return rc;
    if (int rc = reserved_name_check(name.c_str())) return rc;
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_REQUIRED;
    rec->exp_mode = version_in_force >= VERSION_STRING_SCALARS ? EXPR_NUM_OR_STR : EXPR_NUMERIC;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const int obs = rec->in_first;
    ExprProgram *prog = rec->wepgm;
    if (prog->result_type == EXPR_RESULT_NUMERIC) {
        double x = 0;
        if (int rc = expr_eval_double_fast(rec, prog, obs, &x)) return error(rc == EXPR_RC_NO_MEMORY ? 950 : rc);
        return scalar_set(name.c_str(), x) ? error(950) : 0;
    }
    if (prog->result_type != EXPR_RESULT_STRING) return error(109);
    StrValue *v = expr_eval_strval(prog, obs);
    if (v == nullptr) return error(950);
    int rc = scalar_set_text(name.c_str(), reinterpret_cast<const char *>(strval_data(v)), strval_len(v));
    strtemp_free(v);
    return rc ? error(950) : 0;
}

int scalar_list(bool drop) {
    std::vector<std::string> names;
    bool all = false;
    TokenPos pos;
    tok_save_pos(&cmd_tok, &pos);
    const char *peek = tok_get(&cmd_tok, tok_delims);
    const bool empty = peek[0] == '\0';
    tok_restore_pos(&cmd_tok, &pos);
    if (empty && !drop) {
        all = true;
    } else if (int rc = names_or_all_check(SCALAR_KIND, "scalar", &names, &all)) {
        return rc;
    }
    if (drop) {
        if (all) {
            pool_free_type(SCALAR_KIND);
            return 0;
        }
        for (const std::string &n : names)
            if (void *p = pool_find(n.c_str(), SCALAR_KIND)) pool_free(p);
        return 0;
    }
    if (all) {
        char name[POOL_NAME_SIZE];
        for (void *p = pool_next(nullptr, name, SCALAR_KIND, nullptr); p != nullptr;
             p = pool_next(p, name, SCALAR_KIND, nullptr))
            if (int rc = scalar_show(name)) return rc;
        return 0;
    }
    for (const std::string &n : names)
        if (int rc = scalar_show(n.c_str())) return rc;
    return 0;
}

}  // namespace

int scalar_set(const char *name, double x) {
    int32_t user = 0;
    void *p = pool_lookup(name, SCALAR_KIND, &user);
    if (p != nullptr && user == 0) {
        std::memcpy(p, &x, 8);
        return 0;
    }
    if (p != nullptr) pool_free(p);
    else drop_plain_matrix(name);
    p = pool_create(name, SCALAR_KIND, 0, 8);
    if (p == nullptr) return 950;
    std::memcpy(p, &x, 8);
    return 0;
}

int scalar_set_text(const char *name, const char *text, int len) {
    if (text == nullptr) {
        if (void *p = pool_find(name, SCALAR_KIND)) pool_free(p);
        return 0;
    }
    const int n = len + 2;
    int32_t user = 0;
    void *p = pool_lookup(name, SCALAR_KIND, &user);
    if (p != nullptr && user != n) {
        pool_free(p);
        p = nullptr;
    } else if (p == nullptr) {
        drop_plain_matrix(name);
    }
    if (p == nullptr) p = pool_create(name, SCALAR_KIND, n, n);
    if (p == nullptr) return 950;
    char *b = static_cast<char *>(p);
    b[0] = 0;
    std::memcpy(b + 1, text, static_cast<size_t>(len));
    b[len + 1] = '\0';
    return 0;
}

int scalar_type(const char *name) {
    int32_t user = 0;
    if (pool_lookup(name, SCALAR_KIND, &user) == nullptr) return 0;
    return user == 0 ? 1 : 2;
}

int scalar_get(const char *name, double *x, bool report) {
    int32_t user = 0;
    void *p = pool_lookup(name, SCALAR_KIND, &user);
    if (p == nullptr) return not_found(name, report);
    if (user != 0) return report ? error(109) : 109;
    std::memcpy(x, p, 8);
    return 0;
}

int scalar_get_text(const char *name, std::string *out, bool report) {
    out->clear();
    int32_t user = 0;
    void *p = pool_lookup(name, SCALAR_KIND, &user);
    if (p == nullptr) return not_found(name, report);
    if (user == 0) return report ? error(109) : 109;
    out->assign(static_cast<const char *>(p) + 1, static_cast<size_t>(user - 2));
    return 0;
}

int scalar_show(const char *name) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%10s = ", name);
    out_class = OUT_TEXT;
    out_text(buf);
    out_class = OUT_RESULT;
    double x = 0;
    if (scalar_type(name) == 1) {
        scalar_get(name, &x, false);
        out_number("%10.0g", x);
    } else {
        std::string text;
        if (int rc = scalar_get_text(name, &text, true)) return rc;
        out_text(text.c_str());
    }
    return out_newline();
}

int scalar_cmd(int) {
    TokenPos start;
    tok_save_pos(&cmd_tok, &start);
    std::string first = tok_get(&cmd_tok, tok_delims);
    std::string second = tok_get(&cmd_tok, tok_delims);
    if (second == "=") {
        tok_restore_pos(&cmd_tok, &start);
        tok_get(&cmd_tok, tok_delims);
        return scalar_define(false, first.c_str());
    }
    tok_restore_pos(&cmd_tok, &start);
    tok_get(&cmd_tok, tok_delims);
    const char *w = first.c_str();
    if (abbrev_match(w, "define", 2)) return scalar_define(true, nullptr);
    if (abbrev_match(w, "dir", 2) || abbrev_match(w, "list", 1)) return scalar_list(false);
    if (abbrev_match(w, "drop", 4)) return scalar_list(true);
    return scalar_define(false, w);
}
