#include "engine/matrix/return_cmds.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/pool.h"
#include "engine/expr/expr_eval.h"
#include "engine/expr/expr_program.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/errors.h"
#include "engine/interp/exec_levels.h"
#include "engine/interp/execute.h"
#include "engine/interp/macro_cmd.h"
#include "engine/interp/names.h"
#include "engine/interp/options.h"
#include "engine/interp/tokenizer.h"
#include "engine/matrix/matrix_cmd.h"
#include "engine/matrix/matrix_store.h"
#include "engine/matrix/matrix_stripes.h"
#include "engine/matrix/result_listing.h"
#include "engine/matrix/stored_results.h"
#include "engine/syntax/parse_record.h"
#include "engine/system/numeric_limits.h"
#include "engine/system/settings.h"

namespace {

constexpr int CLASS_R = 1;
constexpr int CLASS_S = 2;
constexpr int CLASS_E = 3;
constexpr int WORD_SIZE = 5292;
constexpr int VERSION_CNS_POSTED = 1100;

bool at_end() { return *tok_peek_nonblank(&cmd_tok) == '\0'; }

// name = exp with the expression evaluated once.
int scalar_value(std::string *name, double *x) {
    *name = tok_get(&cmd_tok, tok_delims);
    if (name->empty()) return error(198);
    if (int rc = name_check(name->c_str(), true)) return rc;
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_OPTIONAL;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_NOT_ALLOWED;
    rec->exp_spec = CLAUSE_REQUIRED;
    rec->exp_mode = EXPR_NUMERIC;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    *x = expr_eval_double(rec, rec->wepgm, rec->in_first);
    return 0;
}

int nothing_follows() { return at_end() ? 0 : err_not_allowed(tok_get(&cmd_tok, tok_delims)); }

}  // namespace

int return_cmd(int) {
    char word[WORD_SIZE];
    std::snprintf(word, sizeof word, "%s", tok_get(&cmd_tok, tok_delims));
    const bool r_class = program_results_class == CLASS_R;
    if (abbrev_match(word, "dir", 3)) {
        if (int rc = nothing_follows()) return rc;
        return 9999;
    }
    if (abbrev_match(word, "list", 2)) return result_list_cmd(STORE_R);
    if (abbrev_match(word, "drop", 4)) return r_class ? 9999 : error(151);
    if (abbrev_match(word, "clear", 5)) {
        if (int rc = nothing_follows()) return rc;
        return_clear();
        return 0;
    }
    if (abbrev_match(word, "add", 3)) {
        if (!r_class) return error(151);
        if (!at_end()) return error(198);
        const int rc = return_add();
        return rc == 950 ? error(950) : rc;
    }
    int stamp = STAMP_VISIBLE;
    if (int rc = result_stamp_parse(&stamp, word, sizeof word)) return rc;
    if (abbrev_match(word, "local", 3)) {
        if (!r_class) return error(151);
        return macro_define(MACRO_TARGET_RETURN, stamp);
    }
    if (abbrev_match(word, "scalar", 3)) {
        if (!r_class) return error(151);
        std::string name;
        double x = 0;
        if (int rc = scalar_value(&name, &x)) return rc;
        return return_set_scalar(name.c_str(), x, stamp) ? error(950) : 0;
    }
    if (abbrev_match(word, "matrix", 3)) {
        if (!r_class) return error(151);
        return result_matrix_cmd('R', stamp);
    }
    return error(198);
}

int sreturn_cmd(int) {
    char word[WORD_SIZE];
    std::snprintf(word, sizeof word, "%s", tok_get(&cmd_tok, tok_delims));
    const bool s_class = program_results_class == CLASS_S;
    if (abbrev_match(word, "local", 3)) {
        if (!s_class) return error(153);
        return macro_define(MACRO_TARGET_SRETURN, STAMP_VISIBLE);
    }
    if (abbrev_match(word, "drop", 4)) return s_class ? 9999 : error(153);
    if (abbrev_match(word, "list", 2)) return result_list_cmd(STORE_S);
    if (abbrev_match(word, "clear", 5)) {
        if (int rc = nothing_follows()) return rc;
        sresult_clear();
        return 0;
    }
    return error(198);
}

int result_matrix_cmd(char store, int stamp) {
    std::string target = tok_get(&cmd_tok, tok_delims);
    if (target.empty()) return error(198);
    if (int rc = name_check(target.c_str(), true)) return rc;
    if (store == 'e' && (target == "b" || target == "V" || (target == "Cns" && version_in_force >= VERSION_CNS_POSTED)))
        return error(198);
    std::string source = tok_get(&cmd_tok, tok_delims);
    if (source == "=") source = tok_get(&cmd_tok, tok_delims);
    if (source.empty()) return error(198);
    if (int rc = name_check(source.c_str(), true)) return rc;
    ParseRecord *rec = &cmd_parse;
    parse_record_reset_specs(rec);
    rec->varlist_spec = CLAUSE_NOT_ALLOWED;
    rec->if_spec = CLAUSE_NOT_ALLOWED;
    rec->in_spec = CLAUSE_NOT_ALLOWED;
    rec->weight_spec = CLAUSE_NOT_ALLOWED;
    rec->options_spec = CLAUSE_OPTIONAL;
    if (int rc = parse_std_syntax(&cmd_tok, rec)) return rc;
    const bool copy = opt_switch(&cmd_tok, rec, "copy", 4, 0);
    if (int rc = opt_check_leftover(&cmd_tok, rec)) return rc;
    void *src = pool_find(source.c_str(), MATNS_PLAIN);
    if (src == nullptr) return err_not_found(source.c_str());
    const int tk = matrix_store_type(store);
    if (store == 'e') {
        eresult_drop(target.c_str());
        eresult_drop_estimates_name();
    } else {
        return_drop(target.c_str());
    }
    matrix_drop_all(target.c_str(), tk);
    if (copy) {
        void *p = pool_copy(target.c_str(), tk, source.c_str(), MATNS_PLAIN, false);
        if (p == nullptr) return 950;
        if (stripe_copy(target.c_str(), matrix_rowstripe_type(tk), source.c_str(), 10) ||
            stripe_copy(target.c_str(), matrix_colstripe_type(tk), source.c_str(), 11))
            return 950;
    } else {
        pool_rename(src, target.c_str());
        pool_set_type(src, tk);
        stripe_move(target.c_str(), matrix_rowstripe_type(tk), source.c_str(), 10);
        stripe_move(target.c_str(), matrix_colstripe_type(tk), source.c_str(), 11);
    }
    void *t = pool_find(target.c_str(), tk);
    if (t == nullptr) return error(9211);
    pool_entry(t)->tag2 = static_cast<int16_t>(stamp);
    return 0;
}

int ereturn_display_cmd() {
    rresult_reset();
    if (est_kind == 0) return error(301);
    legacy_result_slots[1] = eresult_get_scalar("N");
    legacy_result_slots[5] = eresult_get_scalar("df_r");
    matrix_namespace = MATNS_ESTIMATION;
    MatrixView v;
    if (matrix_find("_b", &v)) legacy_result_slots[3] = v.cols;
    const std::string rest = tok_rest(&cmd_tok);
    if (static_cast<int>(rest.size()) + 20 > line_max + 16) return error(198);
    return exec_command_text(("_ereturn_display " + rest).c_str());
}

int ereturn_cmd(int) {
    char word[WORD_SIZE];
    std::snprintf(word, sizeof word, "%s", tok_get(&cmd_tok, tok_delims));
    if (abbrev_match(word, "list", 2)) return result_list_cmd(STORE_E);
    if (abbrev_match(word, "clear", 5)) {
        if (!at_end()) return error(198);
        est_clear_all();
        return 0;
    }
    if (abbrev_match(word, "display", 2)) return ereturn_display_cmd();
    if (abbrev_match(word, "post", 4)) return ereturn_post_cmd();
    if (abbrev_match(word, "repost", 6)) return ereturn_repost_cmd();
    int stamp = STAMP_VISIBLE;
    if (int rc = result_stamp_parse(&stamp, word, sizeof word)) return rc;
    const bool e_class = program_results_class == CLASS_E;
    if (abbrev_match(word, "local", 3)) {
        if (!e_class) return error(152);
        eresult_drop_estimates_name();
        return macro_define(MACRO_TARGET_ERETURN, stamp);
    }
    if (abbrev_match(word, "scalar", 3)) {
        if (!e_class) return error(152);
        eresult_drop_estimates_name();
        std::string name;
        double x = 0;
        if (int rc = scalar_value(&name, &x)) return rc;
        return eresult_put_scalar(name.c_str(), x, stamp) ? error(950) : 0;
    }
    if (abbrev_match(word, "matrix", 3)) {
        if (!e_class) return error(152);
        eresult_drop_estimates_name();
        return result_matrix_cmd('e', stamp);
    }
    return error(198);
}
