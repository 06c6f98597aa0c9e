#include "engine/matrix/matrix_ref_text.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/pool.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/settings.h"

namespace {

enum Part { EQUATIONS = 0, PREFIXES = 1, NAMES = 2, FULL = 3 };

struct NamesFn {
    const char *word;
    int which;   // 0 rows, 1 columns
    Part part;
};

constexpr NamesFn NAMES_FNS[] = {
    {"rownames", 0, NAMES},      {"colnames", 1, NAMES},      {"roweq", 0, EQUATIONS},
    {"coleq", 1, EQUATIONS},     {"rowprefix", 0, PREFIXES},  {"colprefix", 1, PREFIXES},
    {"rowfullnames", 0, FULL},   {"colfullnames", 1, FULL},
};

constexpr int VERSION_CNS = 1100;

std::string quote(const std::string &w, bool quoted) { return quoted ? "`\"" + w + "\"'" : w; }

std::string elem_word(const StripeElem &e, Part part, bool eqnames) {
    switch (part) {
    case EQUATIONS: return e.eq.empty() ? "_" : e.eq;
    case PREFIXES: return e.prefix.empty() ? "_" : e.prefix;
    case NAMES: return e.name;
    case FULL: return eqnames ? (e.eq.empty() ? "_" : e.eq) + ":" + e.name : e.name;
    default: return std::string();
    }
}

int names_fn(const NamesFn &fn, char *out) {
    out[0] = '\0';
    std::string t = tok_get(&cmd_tok, tok_delims);
    const bool paren = t == "(";
    if (paren) t = tok_get(&cmd_tok, tok_delims);
    if (t.size() > 128) t.resize(128);
    int kind = MATNS_PLAIN;
    std::string shown = t, name = t;
    if (t == "r" || t == "e") {
        TokenPos pos;
        tok_save_pos(&cmd_tok, &pos);
        if (std::strcmp(tok_get(&cmd_tok, tok_delims), "(") == 0) {
            name = tok_get(&cmd_tok, tok_delims);
            if (std::strcmp(tok_get(&cmd_tok, tok_delims), ")") != 0) {
                out_class = OUT_ERROR;
                out_text("too few ')'\n");
                return 132;
            }
            kind = t == "r" ? MATNS_R : MATNS_E;
            shown = t + "(" + name + ")";
        } else {
            tok_restore_pos(&cmd_tok, &pos);
        }
    }
    bool quoted = false;
    if (!paren) {
        ParseRecord *rec = &cmd_parse;
        parse_record_reset_specs(rec);
        rec->varlist_spec = CLAUSE_NOT_ALLOWED;
        rec->if_spec = CLAUSE_NOT_ALLOWED;
        rec->in_spec = CLAUSE_NOT_ALLOWED;
        rec->weight_spec = CLAUSE_NOT_ALLOWED;
        rec->options_spec = CLAUSE_OPTIONAL;
        if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
        quoted = opt_switch(&cmd_tok, rec, "quoted", 1, 0);
        opt_switch(&cmd_tok, rec, "slash", 5, 0);
        if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    }
    // The estimation objects behind e(b), e(V) and e(Cns).
    const char *est = nullptr;
    if (kind == MATNS_E && pool_find(name.c_str(), MATNS_E) == nullptr) {
        if (name == "b") est = "_b";
        else if (name == "V") est = "VCE";
        else if (name == "Cns" && version_in_force >= VERSION_CNS) est = "Cns";
    }
    matrix_namespace = est ? MATNS_ESTIMATION : kind;
    MatrixView v;
    if (!matrix_find(est ? est : name.c_str(), &v)) return err_matrix_not_found(shown.c_str());
    Stripe s;
    if (est) {
        stripe_get("colnames", STRIPE_COEF_KIND, &s);
        if (fn.which == 0 && est[0] != 'V') {
            std::string text;
            for (int i = 0; i < v.rows; ++i) {
                if (!text.empty()) text += ' ';
                text += fn.part == EQUATIONS ? "_" : fn.part == PREFIXES ? "" : est[0] == '_' ? "y1" : "r" + std::to_string(i + 1);
            }
            std::snprintf(out, static_cast<size_t>(line_max), "%s", text.c_str());
            return 0;
        }
    } else if (stripe_get(name.c_str(), fn.which ? matrix_colstripe_type(kind) : matrix_rowstripe_type(kind), &s) != 0) {
        return 0;
    }
    const bool eqnames = stripe_has_eqnames(s);
    std::string text;
    for (const StripeElem &e : s) {
        if (!text.empty()) text += ' ';
        const std::string w = elem_word(e, fn.part, eqnames);
        text += fn.part == PREFIXES ? (quoted ? "\"" + w + "\"" : w) : quote(w, quoted);
    }
    if (est && std::strcmp(est, "Cns") == 0 && fn.which == 1 && fn.part != PREFIXES) {
        std::string w = fn.part == EQUATIONS ? (eqnames ? "_Cns" : "_")
                        : fn.part == NAMES   ? "_r"
                                             : (eqnames ? "_Cns:_r" : "_r");
        if (!text.empty()) text += ' ';
        text += quote(w, quoted);
    }
    if (text.size() >= static_cast<size_t>(line_max)) return error(1000);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}

}  // namespace

int matrix_ext_macro_fn(const char *word, char *out) {
    for (const NamesFn &fn : NAMES_FNS)
        if (std::strcmp(word, fn.word) == 0) return names_fn(fn, out);
    const int store = std::strcmp(word, "r") == 0   ? STORE_R
                      : std::strcmp(word, "e") == 0 ? STORE_E
                      : std::strcmp(word, "s") == 0 ? STORE_S
                                                    : 0;
    if (store == 0) return -1;
    TokenPos pos;
    tok_save_pos(&cmd_tok, &pos);
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "(") != 0) {
        tok_restore_pos(&cmd_tok, &pos);
        return -1;
    }
    const std::string what = tok_get(&cmd_tok, tok_delims);
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), ")") != 0) return error(198);
    const int code = what == "scalars" ? 1 : what == "macros" ? 2 : what == "matrices" ? 3 : what == "functions" ? 4 : 0;
    if (code == 0) return error(198);
    return result_name_list(store, code, out);
}
