#include "engine/matrix/matrix_score.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "engine/data/ds_changes.h"
#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/storage_type.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/execute.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/output_prims.h"
#include "engine/interp/tokenizer.h"
#include "engine/interp/var_lookup.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/syntax/parse_record.h"
#include "engine/syntax/tsop.h"
#include "engine/system/condition_tests.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int EQUATION_TEXT_SIZE = 130;   // 129 bytes and the NUL
constexpr int EQUATION_WORDS_MAX = 100;

// How one element of the equation enters the score.
struct Term {
    enum Kind { CONSTANT, VARIABLE, LEVEL, OPERATED, SKIPPED } kind = SKIPPED;
    int var = 0;
    double level = 0;
    double coef = 0;
    TsOp op{};
};

// Splits "op.name" at its last ".": the operator text (maybe empty) and the
// variable name.
void split_op(const std::string &text, std::string *op, std::string *name) {
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos) {
        op->clear();
        *name = text;
    } else {
        *op = text.substr(0, dot);
        *name = text.substr(dot + 1);
    }
}

bool whole_number(const std::string &s, double *out) {
    if (s.empty()) return false;
    char *end = nullptr;
    const double x = std::strtod(s.c_str(), &end);
    if (*end != '\0' || x != std::floor(x)) return false;
    *out = x;
    return true;
}

// Time-series operators (L., D2., S12. ...), parsed without a message.
bool tsop_quiet_parse(const std::string &text, TsOp *op) {
    const uint8_t saved = internal_op;
    internal_op = 1;
    const int rc = tsop_parse(op, text.c_str());
    internal_op = saved;
    return rc == 0;
}

// 0 with the term, or 111 after the not-found message (without forcezero).
int resolve(const StripeElem &e, bool forcezero, Term *t) {
    if (e.name == "_cons") {
        t->kind = Term::CONSTANT;
        return 0;
    }
    std::string op, name;
    split_op(e.name, &op, &name);
    const bool omitted = !op.empty() && op.back() == 'o';
    const int v = var_find(name.c_str());
    if (v <= 0 || omitted) {
        t->kind = Term::SKIPPED;
        if (v <= 0 && !forcezero) return err_variable_not_found(name.c_str());
        return 0;
    }
    if (op.empty() || op == "c") {
        t->kind = Term::VARIABLE;
    } else if (whole_number(op, &t->level)) {
        t->kind = Term::LEVEL;
    } else if (tsop_quiet_parse(op, &t->op)) {
        t->kind = Term::OPERATED;
    } else {
        t->kind = Term::SKIPPED;
        if (!forcezero) return err_variable_not_found(e.name.c_str());
        return 0;
    }
    t->var = v;
    if (vartype_is_string(cur_tables.typ[v - 1])) return error(109);
    return 0;
}

// The element range [first, end) of equation eq: "#n" the n-th equation,
// else its name. 0 or 303.
int equation_span(const Stripe &s, const std::string &eq, size_t *first, size_t *end) {
    long want = -1;
    if (!eq.empty() && eq[0] == '#') {
        char *stop = nullptr;
        want = std::strtol(eq.c_str() + 1, &stop, 10);
        if (*stop != '\0' || want < 1) return error(198);
    }
    long number = 0;
    for (size_t i = 0; i < s.size();) {
        size_t j = i;
        while (j < s.size() && s[j].eq == s[i].eq) ++j;
        ++number;
        if ((want > 0 && number == want) || (want < 0 && s[i].eq == eq)) {
            *first = i;
            *end = j;
            return 0;
        }
        i = j;
    }
    return err_equation_not_found(eq.c_str());
}

}  // namespace

int matrix_score_cmd() {
    std::string word = tok_get(&cmd_tok, tok_delims);
    if (word.empty()) return error(198);
    int type = 0;
    if (StorageType t = vartype_from_name(word.c_str()); t != 0 && vartype_is_numeric(t)) {
        type = t;
        word = tok_get(&cmd_tok, tok_delims);
        if (word.empty()) return error(198);
    }
    const std::string newvar = word;
    if (int rc = name_check(newvar.c_str(), true)) return rc;
    if (std::strcmp(tok_get(&cmd_tok, tok_delims), "=") != 0) return error(198);
    const std::string bname = tok_get(&cmd_tok, tok_delims);
    if (int rc = name_check(bname.c_str(), true)) return rc;
    matrix_namespace = MATNS_PLAIN;
    MatrixView b;
    if (!matrix_find(bname.c_str(), &b)) return err_matrix_not_found(bname.c_str());

    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_OPTIONAL;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    char eqtext[EQUATION_TEXT_SIZE] = "#1";
    opt_words(&cmd_tok, rec, "equation", 1, eqtext, sizeof eqtext, EQUATION_WORDS_MAX);
    if (eqtext[0] == '\0') std::strcpy(eqtext, "#1");
    double missval = system_missing;
    const bool missval_given = opt_numbers(&cmd_tok, rec, "missval", 1, &missval, 1, true) > 0;
    const bool replace = opt_switch(&cmd_tok, rec, "replace", 7, 0) != 0;
    const bool forcezero = opt_switch(&cmd_tok, rec, "forcezero", 9, 0) != 0;
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;

    if (replace && type != 0) {
        out_class = OUT_ERROR;
        out_text("may not set storage type of variable when using replace option");
        out_newline();
        return 101;
    }
    if (b.rows != 1) return error(503);
    if (b.cols > matsize) return error(908);
    Stripe stripe;
    if (stripe_get(bname.c_str(), 11, &stripe) != 0 || static_cast<int>(stripe.size()) != b.cols)
        stripe = stripe_default("c", b.cols);
    size_t first = 0, end = 0;
    if (int rc = equation_span(stripe, eqtext, &first, &end)) return rc;
    std::vector<Term> terms(end - first);
    bool coef_missing = false;
    for (size_t k = first; k < end; ++k) {
        Term &t = terms[k - first];
        t.coef = matrix_elem(&b, 0, static_cast<int>(k));
        coef_missing = coef_missing || num_is_missing_or_nan(t.coef);
        if (int rc = resolve(stripe[k], forcezero, &t)) return rc;
    }

    for (const Term &t : terms)
        if (t.kind == Term::OPERATED) {
            if (int rc = ts_settings_load()) return rc;
            break;
        }

    int var = 0;
    if (replace) {
        var = var_lookup(newvar.c_str(), VL_EXISTING, varabbrev ? 0 : 1);
        if (var < 0) return -var;
    } else {
        if (int rc = var_add(newvar.c_str(), type != 0 ? type : default_storage_type)) return rc;
        var = cur_K;
        // Kept even when a later step fails.
        scratch_var_floor = cur_K;
    }

    const int s = rec->in_first, e = rec->in_last;
    if (!replace)
        for (int i = 1; i <= cur_N; ++i)
            if (i < s || i > e) dsa_set_num(dsa_current, var, i, system_missing);
    int poll = 0;
    for (int i = s; i <= e && i <= cur_N; ++i) {
        if (break_poll(&poll)) {
            if (out_break) return out_break;
        }
        if (!std_ifpgm_true(i)) {
            if (!replace) dsa_set_num(dsa_current, var, i, system_missing);
            continue;
        }
        double sum = 0.0;
        if (coef_missing) sum = system_missing;
        for (size_t k = 0; k < terms.size() && !coef_missing; ++k) {
            const Term &t = terms[k];
            double x;
            switch (t.kind) {
            case Term::CONSTANT: x = 1.0; break;
            case Term::VARIABLE: x = dsa_get_num(dsa_current, t.var, i); break;
            case Term::OPERATED: x = tsop_value(&t.op, t.var, i); break;
            case Term::LEVEL: {
                const double v = dsa_get_num(dsa_current, t.var, i);
                x = num_is_missing_or_nan(v) ? v : (v == t.level ? 1.0 : 0.0);
                break;
            }
            default: continue;
            }
            if (num_is_missing_or_nan(x)) {
                if (!missval_given) {
                    sum = system_missing;
                    break;
                }
                x = missval;
            }
            sum = sum + x * t.coef;
        }
        dsa_set_num(dsa_current, var, i, sum);
    }
    // The new variable is the command's result, not a scratch variable.
    scratch_var_floor = cur_K;
    if (int rc = cond_eval_take()) return error(rc);
    ds_var_changed(var);
    return 0;
}
